// The application object: one global instance whose InitInstance runs the program.
#pragma once

#include <windows.h>

#include <string>

class CWnd;

class CWinApp {
public:
    // Without a name, the application takes its program file's name.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Everything the program does at start; false ends it without a message loop.
    virtual BOOL InitInstance() = 0;
    // The message loop, entered when InitInstance returns true; returns the exit code.
    virtual int Run();
    virtual int ExitInstance() { return 0; }

    HICON LoadIcon(UINT id) const { return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(id)); }

    HINSTANCE m_hInstance = nullptr;
    std::string m_strAppName;
    CWnd* m_pMainWnd = nullptr;

protected:
    // The controls of the system already have their 3-D look; kept so that start-up
    // code written for older systems reads the same.
    BOOL Enable3dControls() { return TRUE; }

private:
    friend int AfxWinMain(HINSTANCE instance);
    const char* m_pszAppNameGiven;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// A message box over the main window, captioned with the application's name.
int AfxMessageBox(const char* text, UINT type = MB_OK);
// String resource of the program; empty when it has none.
std::string AfxLoadString(UINT id);

int AfxWinMain(HINSTANCE instance);
