/*
 * Keeps the single application object in a file-level pointer set by its constructor, so
 * AfxGetApp, AfxGetInstanceHandle and AfxMessageBox reach it without being passed it. AfxWinMain
 * needs that object to be built already: it records the instance and the name, then runs
 * InitInstance followed by either the message loop or ExitInstance.
 */
#include "mfc/WinApp.h"

#include "mfc/Wnd.h"

namespace {

CWinApp* theApplication = nullptr;

std::string ProgramName(HINSTANCE instance) {
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(instance, path, MAX_PATH);
    std::string name(path, length);
    // "C:\Tools\Rec.exe" becomes "Rec"; a name with no separator is kept whole.
    name.erase(0, name.find_last_of("\\/") + 1);
    return name.substr(0, name.find_last_of('.'));
}

}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppNameGiven(appName) { theApplication = this; }

CWinApp::~CWinApp() { theApplication = nullptr; }

int CWinApp::Run() {
    MSG message;
    // GetMessageA returns 0 for WM_QUIT and -1 on error, and either ends the loop.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() { return theApplication; }

HINSTANCE AfxGetInstanceHandle() { return theApplication->m_hInstance; }

int AfxMessageBox(const char* text, UINT type) {
    CWnd* main = theApplication->m_pMainWnd;
    return ::MessageBoxA(main ? main->m_hWnd : nullptr, text, theApplication->m_strAppName.c_str(), type);
}

std::string AfxLoadString(UINT id) {
    char text[256];
    int length = ::LoadStringA(AfxGetInstanceHandle(), id, text, sizeof text);
    // LoadStringA gives 0 for a missing string, which yields an empty text.
    return std::string(text, length > 0 ? length : 0);
}

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = theApplication;
    app->m_hInstance = instance;
    app->m_strAppName = app->m_pszAppNameGiven ? app->m_pszAppNameGiven : ProgramName(instance);
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}
