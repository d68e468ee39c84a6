/*
 * Checks the preset chain. A new list holds only the draft preset with its defaults, and
 * InitPreset overwrites every field. Append links a fresh preset after the draft. RemoveAt unlinks
 * listed presets but never the draft or a position outside the chain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tuner/PresetList.h"

namespace {

// The values InitPreset gives; a null pNext means the preset ends the chain.
void ExpectDefaults(const CapturePreset& preset) {
    EXPECT_STREQ(preset.szName, "0,000 - Nouveau");
    EXPECT_STREQ(preset.szVDev, "");
    EXPECT_STREQ(preset.szADev, "");
    EXPECT_EQ(preset.nCaching, 200);
    EXPECT_EQ(preset.fFps, 0.0f);
    EXPECT_EQ(preset.bConfig, 0);
    EXPECT_EQ(preset.bTuner, 0);
    EXPECT_EQ(preset.nTunerChannel, 0);
    EXPECT_EQ(preset.nTunerCountry, 33);
    EXPECT_EQ(preset.nTunerInput, 0);
    EXPECT_EQ(preset.nVideoInput, -1);
    EXPECT_EQ(preset.nAudioInput, -1);
    EXPECT_EQ(preset.nVideoOutput, -1);
    EXPECT_EQ(preset.nAudioOutput, -1);
    EXPECT_EQ(preset.pNext, nullptr);
}

// A list whose listed presets are named "A", "B", ... in order.
void AppendNamed(CPresetList& list, const std::string& names) {
    for (char name : names) {
        std::snprintf(list.Last()->szName, sizeof list.Last()->szName, "%c", name);
        list.Append();
    }
}

// Walks from position 0 and stops at the preset whose pNext is null, the draft, so the draft's
// name is never added.
std::string ListedNames(const CPresetList& list) {
    std::string names;
    for (const CapturePreset* preset = list.At(0); preset->pNext; preset = preset->pNext) names += preset->szName;
    return names;
}

TEST(PresetList, StartsWithOneDraftPresetHoldingTheDefaults) {
    CPresetList list;
    ASSERT_NE(list.Last(), nullptr);
    EXPECT_EQ(list.At(0), list.Last());
    ExpectDefaults(*list.Last());
}

TEST(PresetList, InitPresetGivesEveryFieldItsDefault) {
    CapturePreset preset;
    // Every byte holds garbage first, so any field InitPreset skipped would fail ExpectDefaults.
    std::memset(&preset, 0x5A, sizeof preset);
    CPresetList::InitPreset(&preset);
    ExpectDefaults(preset);
}

TEST(PresetList, AppendLinksAFreshPresetAfterTheLast) {
    CPresetList list;
    CapturePreset* draft = list.Last();
    draft->nCaching = 999;
    CapturePreset* added = list.Append();
    EXPECT_EQ(list.Last(), added);
    EXPECT_EQ(list.At(0), draft);
    EXPECT_EQ(list.At(1), added);
    EXPECT_EQ(draft->pNext, added);
    // The former draft keeps its edits: appending only links a new preset after it.
    EXPECT_EQ(draft->nCaching, 999);
    ExpectDefaults(*added);
}

TEST(PresetList, RemoveAtUnlinksTheFirstAMiddleOrTheLastListedPreset) {
    struct Case {
        int position;
        const char* remaining;
    } cases[] = {{0, "BCD"}, {2, "ABD"}, {3, "ABC"}};
    for (const Case& c : cases) {
        CPresetList list;
        AppendNamed(list, "ABCD");
        CapturePreset* draft = list.Last();
        list.RemoveAt(c.position);
        EXPECT_EQ(ListedNames(list), c.remaining) << "position " << c.position;
        EXPECT_EQ(list.Last(), draft);
        EXPECT_EQ(list.At(3), draft);
    }
}

TEST(PresetList, RemoveAtKeepsTheDraftPresetAndIgnoresPositionsOutsideTheChain) {
    CPresetList list;
    AppendNamed(list, "AB");
    CapturePreset* draft = list.Last();
    // With two listed presets, 2 is the draft, 3 lies beyond the chain and -1 is negative; none of
    // them changes the list.
    for (int position : {2, 3, -1}) {
        list.RemoveAt(position);
        EXPECT_EQ(ListedNames(list), "AB") << "position " << position;
        EXPECT_EQ(list.Last(), draft);
    }
}

TEST(PresetList, RemovingEveryListedPresetLeavesTheDraftAlone) {
    CPresetList list;
    AppendNamed(list, "ABC");
    CapturePreset* draft = list.Last();
    for (int i = 0; i < 3; ++i) list.RemoveAt(0);
    EXPECT_EQ(list.At(0), draft);
    EXPECT_EQ(draft->pNext, nullptr);
}

}  // namespace
