// The application object: title, message loop, termination and the standard error box.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vcl {

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Handle of the application's own (hidden) window, as a number.
    uintptr_t Handle() const;

    // Runs the message loop until Terminate has been called.
    void Run();
    void Terminate();

    // The standard error box: the message with a full stop added by the usual
    // rule, the title as caption, an error icon and an OK button.
    void ShowException(const std::exception& error);

private:
    std::string title_;
    bool terminated_ = false;
    struct Native;
    Native* native_;
};

// The process's one application object, created before any window.
extern TApplication* Application;

// A plain message box with an OK button and the application title as caption.
void ShowMessage(const std::string& text);

}  // namespace vcl
