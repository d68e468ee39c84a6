// Drives the real binding and recorder the way the recording window does, and
// writes what it saw to a file, for the engine's end-to-end tests.
// Usage: engine_probe OUTPUT [play:HEXADDRESS:HEXOPTIONS | stop]...
// The recorder is created first and freed last.
#include <fstream>
#include <memory>
#include <string>

#include "recorder/engine/VLCLib.h"
#include "recorder/engine/uVMOVLCRecorder.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/Forms.h"
#include "vcl/rtl/SysUtils.h"

namespace {

std::string ErrorKind(const std::exception& error) {
    if (dynamic_cast<const vcl::EFCreateError*>(&error)) return "EFCreateError";
    if (dynamic_cast<const vcl::EInOutError*>(&error)) return "EInOutError";
    if (dynamic_cast<const vcl::Exception*>(&error)) return "Exception";
    return "std::exception";
}

void RunStep(TVMOVLCRecorder& recorder, const std::string& step, std::ostream& out) {
    if (step == "stop") {
        recorder.Stop();
        return;
    }
    // play:ADDRESS:OPTIONS, both as hexadecimal text.
    size_t second = step.find(':', 5);
    std::string address = HexDecode(step.substr(5, second - 5));
    std::string options = second == std::string::npos ? std::string() : HexDecode(step.substr(second + 1));
    try {
        recorder.Play(address, options, 0);
    } catch (const std::exception& error) {
        out << "exception=" << ErrorKind(error) << ": " << error.what() << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    vcl::TApplication application;
    std::ofstream out(argv[1], std::ios::binary);
    out << "handle=" << vcl::Application->Handle() << "\n";
    VLCBinding vlc;
    auto recorder = std::make_unique<TVMOVLCRecorder>(nullptr, vlc, RecorderPlaylistName(application));
    out << "result=" << vlc.VLCResult << "\n"
        << "ready=" << recorder->VLCReady() << "\n"
        << "loaded=" << vlc.VLCLoaded << "\n"
        << "error=" << recorder->ErrorText() << "\n"
        << "dir=" << vlc.VLCDir << "\n";
    out << "getdir=" << GetVLCDir(vlc) << "\n";
    for (int i = 2; i < argc; ++i) RunStep(*recorder, argv[i], out);
    recorder.reset();
    out << "instance-freed\n";
    return 0;
}
