#include "scheduler/platform/DoneSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace schedule {

DoneSignal::DoneSignal() : waitable_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (waitable_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

DoneSignal::~DoneSignal() { close(waitable_); }

void DoneSignal::Raise() {
    const uint64_t one = 1;
    // Cannot fail short of a closed descriptor: the counter is far from its limit.
    [[maybe_unused]] const ssize_t written = write(waitable_, &one, sizeof one);
}

bool DoneSignal::Take() {
    uint64_t count = 0;
    return read(waitable_, &count, sizeof count) == sizeof count;
}

}  // namespace schedule
