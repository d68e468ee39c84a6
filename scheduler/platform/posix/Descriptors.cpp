#include "scheduler/platform/Descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace schedule {

int OpenToRead(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int DuplicateDescriptor(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

void CloseDescriptor(int descriptor) { close(descriptor); }

}  // namespace schedule
