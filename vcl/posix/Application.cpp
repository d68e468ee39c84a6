#include <unistd.h>

#include <iostream>
#include <thread>

#include "platform/CodePage.h"
#include "vcl/Forms.h"
#include "vcl/posix/TimerService.h"
#include "vcl/rtl/SysUtils.h"

namespace vcl {

TApplication* Application = nullptr;

struct TApplication::Native {};

TApplication::TApplication() : native_(nullptr) {
    if (!Application) Application = this;
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) { title_ = title; }

// No window here: the process number names the program's temporary files instead.
uintptr_t TApplication::Handle() const { return static_cast<uintptr_t>(getpid()); }

void TApplication::Run() {
    // Short naps, so that a termination asked for by a signal handler is seen quickly.
    // As the window's loop does: an error in a tick is shown and the program goes on.
    const auto show = [this](const std::exception& error) { ShowException(error); };
    while (!terminated_) {
        const timer_service::Clock::time_point next = timer_service::FireDue(timer_service::Clock::now(), show);
        if (terminated_) break;
        std::this_thread::sleep_until(std::min(next, timer_service::Clock::now() + std::chrono::milliseconds(100)));
    }
}

void TApplication::Terminate() { terminated_ = true; }

// The texts are UTF-8, the shared units' messages Windows-1252; the terminal reads UTF-8.
void TApplication::ShowException(const std::exception& error) {
    std::cerr << platform::AnsiToUtf8(WithFullStop(error.what())) << std::endl;
}

void ShowMessage(const std::string& text) { std::cerr << platform::AnsiToUtf8(text) << std::endl; }

}  // namespace vcl
