// The playlist as VLC itself reads it: one item per preset, each "dshow://" with
// the title an extended M3U reader takes from the "#EXTINF:" line.
#include <gtest/gtest.h>
#include <vlc/vlc.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlaylistFiles.h"
#include "tuner/PresetList.h"

namespace {

struct VlcText {
    void operator()(char* text) const { libvlc_free(text); }
};

std::string Taken(char* text) {
    std::unique_ptr<char, VlcText> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool ParsingEnded(libvlc_media_parsed_status_t status) {
    return status == libvlc_media_parsed_status_done || status == libvlc_media_parsed_status_failed ||
           status == libvlc_media_parsed_status_timeout || status == libvlc_media_parsed_status_skipped;
}

struct Item {
    std::string mrl;
    std::string artist;
    std::string title;
};

// The items that libvlc finds in a playlist file, parsing it as a local file.
std::vector<Item> ItemsParsedByVlc(const std::string& path) {
    const char* const arguments[] = {"--intf=dummy", "--no-video", "--no-audio", "--quiet", "--no-lua", "--ignore-config", "--no-stats"};
    std::unique_ptr<libvlc_instance_t, decltype(&libvlc_release)> vlc(
        libvlc_new(static_cast<int>(std::size(arguments)), arguments), &libvlc_release);
    EXPECT_NE(vlc, nullptr);
    if (!vlc) return {};
    std::unique_ptr<libvlc_media_t, decltype(&libvlc_media_release)> media(libvlc_media_new_path(vlc.get(), path.c_str()),
                                                                           &libvlc_media_release);
    EXPECT_NE(media, nullptr);
    if (!media) return {};
    EXPECT_EQ(libvlc_media_parse_with_options(media.get(), libvlc_media_parse_local, 5000), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (!ParsingEnded(libvlc_media_get_parsed_status(media.get())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(libvlc_media_get_parsed_status(media.get()), libvlc_media_parsed_status_done);

    std::vector<Item> items;
    libvlc_media_list_t* list = libvlc_media_subitems(media.get());
    if (!list) return items;
    libvlc_media_list_lock(list);
    for (int i = 0; i < libvlc_media_list_count(list); ++i) {
        libvlc_media_t* item = libvlc_media_list_item_at_index(list, i);
        items.push_back({Taken(libvlc_media_get_mrl(item)), Taken(libvlc_media_get_meta(item, libvlc_meta_Artist)),
                         Taken(libvlc_media_get_meta(item, libvlc_meta_Title))});
        libvlc_media_release(item);
    }
    libvlc_media_list_unlock(list);
    libvlc_media_list_release(list);
    return items;
}

TEST(PlaylistPeer, VlcFindsOneDshowItemPerPresetTitledAfterTheFirstComma) {
    // VLC takes the text after the first comma as the title, and splits off an
    // artist when that text holds " - ", as the default name does. It reports
    // texts in UTF-8, having read ours as Windows-1252.
    struct Preset {
        const char* name;
        const char* artist;
        const char* title;
    } presets[] = {
        {"0,000 - Nouveau", "000", "Nouveau"},
        {"1,TF1", "", "TF1"},
        {"12,France 3 R\xE9gion", "", "France 3 R\xC3\xA9gion"},
        {"5,Canal+ - Le Journal", "Canal+", "Le Journal"},
    };
    CPresetList list;
    for (const Preset& preset : presets) {
        std::strcpy(list.Last()->szName, preset.name);
        std::strcpy(list.Last()->szVDev, "USB2.0 Grabber");
        list.Last()->bTuner = 1;
        list.Last()->fFps = 29.97f;
        list.Append();
    }
    std::strcpy(list.Last()->szName, "99,Brouillon");
    TemporaryFolder folder;
    std::string path = (folder / "Tuner.m3u");
    ASSERT_TRUE(list.Save(path.c_str()));

    std::vector<Item> items = ItemsParsedByVlc(path);
    ASSERT_EQ(items.size(), std::size(presets));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].mrl, "dshow://") << "item " << i;
        EXPECT_EQ(items[i].artist, presets[i].artist) << "item " << i;
        EXPECT_EQ(items[i].title, presets[i].title) << "item " << i;
    }
}

}  // namespace
