/* Talks to a running Velmora_Recorder.exe from another program.
 *   recorder-control stop-at YYYYMMDDHHMM   moves the stop time
 *   recorder-control close                  ends the recording now
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#define WM_RECORDER_SETSTOP (WM_USER + 19) /* 1043 */

int main(int argc, char **argv)
{
    int year, month, day, hour, minute;
    int stopAt = argc == 3 && strcmp(argv[1], "stop-at") == 0 &&
                 sscanf(argv[2], "%4d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute) == 5;
    int closing = argc == 2 && strcmp(argv[1], "close") == 0;
    HWND recorder;

    if (!stopAt && !closing) {
        fprintf(stderr, "usage: recorder-control stop-at YYYYMMDDHHMM | close\n");
        return 2;
    }
    /* The first recording window found; with several recordings at once,
       EnumWindows and GetWindowThreadProcessId pick the one of a process. */
    recorder = FindWindowA("TForm1", "Form1");
    if (recorder == NULL) {
        fprintf(stderr, "no recording is running\n");
        return 1;
    }
    if (closing) {
        PostMessageA(recorder, WM_CLOSE, 0, 0);
        return 0;
    }
    /* An impossible date opens a modal error box in the recorder: a plain
       SendMessage would wait until someone closes it. */
    if (!SendMessageTimeoutA(recorder, WM_RECORDER_SETSTOP, (WPARAM)(year * 100 + month),
                             (LPARAM)(day * 10000 + hour * 100 + minute), SMTO_ABORTIFHUNG, 5000, NULL)) {
        fprintf(stderr, "the recorder did not answer within 5 seconds (is an error box open?)\n");
        return 1;
    }
    return 0;
}
