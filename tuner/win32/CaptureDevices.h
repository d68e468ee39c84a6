// The machine's video and audio capture devices, by their friendly names.
#pragma once

#include <cstdint>

enum { CAPTURE_VIDEO = 1, CAPTURE_AUDIO = 2 };

struct CaptureDevice {
    int32_t nKind;  // CAPTURE_VIDEO or CAPTURE_AUDIO
    char szName[80];
    CaptureDevice* pNext;
};

// Puts a node at the head of *head for every device whose friendly name could be
// read, video devices first, and returns how many were added. COM must be
// initialised on the calling thread.
int EnumCaptureDevices(CaptureDevice** head);
void FreeCaptureDevices(CaptureDevice* first);
