// "profils.xml" as text: what we write reads back into equal profiles, and
// writing those again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recorder/uVelmoraProfils.h"

namespace {

// Profiles are equal only by position: the same count, then each pair at the same index with every
// compared field equal, so a writer that reordered profiles would not pass.
bool SameProfiles(const TVMOListeProfils& a, const TVMOListeProfils& b) {
    if (a.Profils.size() != b.Profils.size()) return false;
    for (size_t i = 0; i < a.Profils.size(); ++i) {
        const TVMOProfil& x = *a.Profils[i];
        const TVMOProfil& y = *b.Profils[i];
        if (x.nom != y.nom || x.enc != y.enc || x.vcodec != y.vcodec || x.acodec != y.acodec || x.adeb != y.adeb ||
            x.vdeb != y.vdeb || x.acan != y.acan || x.fps != y.fps || x.zoom != y.zoom || x.st != y.st ||
            x.exfic != y.exfic || x.expar != y.expar)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVMOListeProfils read;
    read.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    // Builds the chain for each profile that was read, so that building it from any parsed fields
    // runs under the fuzzer; the result is not checked.
    for (const auto& profil : read.Profils) read.GetSoutChain(profil->nom);

    // The first written text is the reference: reading it back must give equal profiles, and
    // writing those again must give the very same bytes.
    std::string written = read.WrittenForm();
    TVMOListeProfils reread;
    reread.LoadFromText(written);
    // abort() is how a broken round trip reaches the fuzzer as a failure.
    if (!SameProfiles(read, reread) || reread.WrittenForm() != written) std::abort();
    return 0;
}
