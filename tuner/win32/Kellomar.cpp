/*
 * Whole run of the tool with COM up: loads the playlist, lists the capture devices and runs the
 * main dialog modally, writing the playlist back when it closes with OK.
 */
#include "tuner/win32/Kellomar.h"

#include "tuner/PresetList.h"
#include "tuner/win32/CaptureDevices.h"
#include "tuner/win32/KellomarDlg.h"
#include "tuner/win32/WarningBox.h"

#include "platform/win32/ScopedWin.h"

namespace {

const char* const kPlaylistPath = ".\\Listes\\Tuner.m3u";

}  // namespace

CKellomarApp theApp;

BOOL CKellomarApp::InitInstance() {
    Enable3dControls();
    {
        platform::win32::ScopedCoInitialize com;
        CPresetList presets;
        if (presets.Load(kPlaylistPath)) {
            CaptureDevice* devices = nullptr;
            if (EnumCaptureDevices(&devices) == 0) {
                WarningBox("\nAucun p\xE9riph\xE9rique de capture trouv\xE9");
            } else {
                CKellomarDlg dialog(devices, presets);
                // The dialog lives on the stack, so m_pMainWnd is cleared again before it goes.
                m_pMainWnd = &dialog;
                if (dialog.DoModal() == IDOK) presets.Save(kPlaylistPath);
                m_pMainWnd = nullptr;
            }
            FreeCaptureDevices(devices);
        }
    }
    // FALSE: no message loop follows.
    return FALSE;
}
