// Velmora_Recorder: records one broadcast, ordered on the command line.
#include <windows.h>

#include <exception>
#include <memory>

#include "recorder/uVelmoraProfils.h"
#include "recorder/win32/uFrmMainRecorder.h"
#include "vcl/Forms.h"

namespace {

// Shows the window and runs the message loop until the program is told to end.
void RunRecordingWindow(vcl::TApplication& application) {
    TForm1 form;
    Form1 = &form;
    // A failed creation has been reported; with its launch parameters not read
    // there is nothing to record, so the program ends.
    if (form.CreateSucceeded()) {
        try {
            form.Show();
        } catch (const std::exception& error) {
            // The recording did not start; the monitor tick restarts it once it counts as stalled.
            application.ShowException(error);
        }
        application.Run();
    }
    Form1 = nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vcl::TApplication application;
    application.SetTitle("Enregistreur Velmora");
    RunRecordingWindow(application);
    try {
        ListeProfils->Save();
    } catch (const std::exception& error) {
        application.ShowException(error);
    }
    ListeProfils.reset();
    return 0;
}
