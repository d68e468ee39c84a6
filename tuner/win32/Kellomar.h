// The application Kellomar: its whole run happens in InitInstance.
#pragma once

#include "mfc/WinApp.h"

class CKellomarApp : public CWinApp {
public:
    // Reads the playlist, lists the capture devices, runs the dialog, writes the
    // playlist after "Sauver"; always false, as nothing is left to run afterwards.
    BOOL InitInstance() override;
};
