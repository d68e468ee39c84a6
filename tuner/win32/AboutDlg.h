// The about box, opened from the system menu of the main dialog.
#pragma once

#include "mfc/Dialog.h"
#include "tuner/win32/resource.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
