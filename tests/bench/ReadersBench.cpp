// How long reading and writing "Tuner.m3u" and "profils.xml" take as they grow:
// each size is 4 times the one before, so that the growth of the time shows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "recorder/uVelmoraProfils.h"
#include "tests/unit/TemporaryFolder.h"
#include "tuner/PresetList.h"

namespace {

// `count` presets, each with every field set.
void FillPresets(CPresetList& list, int count) {
    // Each pass fills the preset that Last() returns and then calls Append(). Names repeat every
    // 900 presets and the devices cycle over 4 and 3 values, so the fields vary without growing.
    // The names also carry a byte above 127.
    for (int i = 0; i < count; ++i) {
        CapturePreset* preset = list.Last();
        std::snprintf(preset->szName, sizeof preset->szName, "%d,000 - Cha\xEEne %d", i % 900, i);
        std::snprintf(preset->szVDev, sizeof preset->szVDev, "Carte tuner %d", i % 4);
        std::snprintf(preset->szADev, sizeof preset->szADev, "Entr\xE9" "e audio %d", i % 3);
        preset->fFps = 25.0f;
        preset->nTunerChannel = i;
        list.Append();
    }
}

// The document holds `count` profil elements that differ only in their number, with CR LF line
// ends. It is read and written from memory, so the profile benchmarks time no disk access.
std::string ProfilesText(int count) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<profils>\r\n";
    for (int i = 0; i < count; ++i)
        text += "<profil nom=\"Profil " + std::to_string(i) +
                "\" enc=\"ps\" vcodec=\"mp2v\" acodec=\"mpga\" adeb=\"192\" vdeb=\"4000\" acan=\"2\" fps=\"25\" "
                "zoom=\"0.5\" st=\"\" exfic=\"mpg\" expar=\"\"/>\r\n";
    return text + "</profils>\r\n";
}

// The playlist is written once, before timing starts. The inner block destroys the writing list,
// so only Load is measured, and each iteration reads into a fresh list so nothing accumulates.
void TunerLoad(benchmark::State& state) {
    const TemporaryFolder scratch;
    const std::string path = scratch / "Tuner.m3u";
    {
        CPresetList list;
        FillPresets(list, static_cast<int>(state.range(0)));
        // After SkipWithError the timed loop below runs no iterations.
        if (!list.Save(path.c_str())) state.SkipWithError("cannot write the playlist");
    }
    for (auto _ : state) {
        CPresetList list;
        benchmark::DoNotOptimize(list.Load(path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    state.SetComplexityN(state.range(0));
}

// Every iteration overwrites the same file. The size read after the loop is that of the last save.
void TunerSave(benchmark::State& state) {
    const TemporaryFolder scratch;
    const std::string path = scratch / "Tuner.m3u";
    CPresetList list;
    FillPresets(list, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(static_cast<bool>(list.Save(path.c_str())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    state.SetComplexityN(state.range(0));
}

void ProfilesRead(benchmark::State& state) {
    const std::string text = ProfilesText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TVMOListeProfils list;
        list.LoadFromText(text);
        benchmark::DoNotOptimize(list.Profils.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

// The text is parsed once, outside the loop, so only WrittenForm is timed. `bytes` keeps the
// length of the last output for the throughput figure.
void ProfilesWrite(benchmark::State& state) {
    TVMOListeProfils list;
    list.LoadFromText(ProfilesText(static_cast<int>(state.range(0))));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string written = list.WrittenForm();
        bytes = written.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Multiplier 4 over 256..65536 gives five sizes: 256, 1024, 4096, 16384 and 65536. Complexity()
// fits the times against the N given by SetComplexityN.
BENCHMARK(TunerLoad)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(TunerSave)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ProfilesRead)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ProfilesWrite)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
