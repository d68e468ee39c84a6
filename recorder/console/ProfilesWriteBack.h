// The profiles written back into their file at the end, as the Windows
// recorder does. A file that may not be written (no write permission, a
// read-only folder or mount) is left as it is, with no error: the recording
// does not depend on it.
#pragma once

#include <string>

#include "recorder/uVelmoraProfils.h"

struct ProfilesWriteBack {
    bool Failed = false;
    // Why, in UTF-8, when it failed.
    std::string Error;
};

// Writes `profiles` back to the file they were loaded from, when Save would
// and the file may be written.
ProfilesWriteBack WriteProfilesBack(const TVMOListeProfils& profiles);
