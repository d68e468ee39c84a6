// Which streams the page's player gets as they are and which ffmpeg encodes again, and the
// only file names served from a player's folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "scheduler/media/PlaybackPlan.h"

using namespace schedule::media;

namespace {

using enum StreamHandling;

// Each case gives the streams as ffprobe lists them, and the handling expected for video and
// audio; nullopt means there is no stream of that kind. Only the first video and the first audio
// stream count, so the later mpeg2video and mp2 do not turn Copy into Transcode.
TEST(PlaybackPlan, CopiesWhatBrowsersDecodeAndTranscodesTheRest) {
    struct Case {
        const char* what;
        std::vector<ProbedStream> streams;
        std::optional<StreamHandling> video, audio;
    } cases[] = {
        {"Copie TS of a DVB-T broadcast", {{"video", "mpeg2video"}, {"audio", "mp2"}}, Transcode, Transcode},
        {"an HD broadcast", {{"video", "h264"}, {"audio", "aac"}}, Copy, Copy},
        {"H.264 with MPEG audio", {{"video", "h264"}, {"audio", "mp2"}}, Copy, Transcode},
        {"MPEG-4 part 2 with MP3, which Chromium refuses in fMP4", {{"video", "mpeg4"}, {"audio", "mp3"}}, Transcode, Transcode},
        {"AC-3 sound", {{"video", "h264"}, {"audio", "ac3"}}, Copy, Transcode},
        {"HEVC, which Chromium does not decode here", {{"video", "hevc"}, {"audio", "aac"}}, Transcode, Copy},
        {"a radio", {{"audio", "mp2"}}, std::nullopt, Transcode},
        {"the first of each kind", {{"data", "bin_data"}, {"audio", "aac"}, {"video", "h264"}, {"audio", "mp2"},
                                    {"video", "mpeg2video"}}, Copy, Copy},
    };
    // PlanFor must give a plan whenever a video or an audio stream is present.
    for (const Case& c : cases) {
        const std::optional<PlaybackPlan> plan = PlanFor(c.streams);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->Video, c.video) << c.what;
        EXPECT_EQ(plan->Audio, c.audio) << c.what;
    }
    // With neither video nor audio there is no plan.
    EXPECT_FALSE(PlanFor({{"subtitle", "dvb_subtitle"}, {"data", "bin_data"}})) << "nothing to play";
}

// StreamsOfProbe reads only the top-level "streams" array, so the h264 under "programs" is not
// listed.
TEST(PlaybackPlan, ReadsTheStreamsFfprobeLists) {
    const std::string probe = R"({"programs": [{"streams": [{"codec_name": "h264"}]}],
        "streams": [{"codec_name": "mpeg2video", "codec_type": "video"}, {"codec_name": "mp2", "codec_type": "audio"}]})";
    const std::vector<ProbedStream> streams = StreamsOfProbe(probe);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].Codec, "mpeg2video");
    EXPECT_EQ(streams[1].Kind, "audio");
    // Empty text, text that is not JSON, a JSON array and a "streams" that is not an array all
    // throw runtime_error.
    for (const char* unreadable : {"", "not json", "[]", R"({"streams": 3})"})
        EXPECT_THROW(StreamsOfProbe(unreadable), std::runtime_error) << unreadable;
}

// True when run appears as consecutive elements of arguments, so a flag is checked together with
// its value.
bool Has(const std::vector<std::string>& arguments, const std::vector<std::string>& run) {
    return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) != arguments.end();
}

TEST(PlaybackPlan, TheArgumentsFollowThePlanAndThePlaylistForm) {
    // The third member is the audio codec name. In these cases copied aac brings the aac_adtstoasc
    // filter, and transcoded audio does not.
    const PlaybackPlan copied{Copy, Copy, "aac"}, transcoded{Transcode, Transcode, "mp2"};
    // FromStart reads a finished file once and writes an event playlist of fMP4 segments; the
    // playlist path, the folder plus index.m3u8, comes last.
    const auto copy = PackagingArguments(copied, "/dev/fd/3", PlaylistForm::FromStart, "/p/x");
    EXPECT_TRUE(Has(copy, {"-c:v", "copy"}) && Has(copy, {"-c:a", "copy"}) && Has(copy, {"-bsf:a", "aac_adtstoasc"}));
    EXPECT_FALSE(Has(copy, {"-c:v", "libx264"}));
    EXPECT_FALSE(Has(copy, {"-follow", "1"})) << "a finished file ends";
    EXPECT_TRUE(Has(copy, {"-hls_playlist_type", "event"}) && Has(copy, {"-hls_segment_type", "fmp4"}));
    EXPECT_EQ(copy.back(), "/p/x/index.m3u8");

    // FromStartGrowing puts -follow 1 right before the input, so ffmpeg keeps reading a recording
    // as it grows.
    const auto encode = PackagingArguments(transcoded, "/dev/fd/3", PlaylistForm::FromStartGrowing, "/p/x");
    EXPECT_TRUE(Has(encode, {"-c:v", "libx264", "-preset", "ultrafast"}) && Has(encode, {"-c:a", "aac"}));
    EXPECT_FALSE(Has(encode, {"-bsf:a", "aac_adtstoasc"}));
    EXPECT_TRUE(Has(encode, {"-follow", "1", "-i", "/dev/fd/3"})) << "a file still recorded is read as it grows";

    // LiveWindow deletes old segments and is not an event playlist.
    const auto live = PackagingArguments(copied, "http://127.0.0.1:1/live.ts", PlaylistForm::LiveWindow, "/p/x");
    EXPECT_TRUE(Has(live, {"-hls_flags", "delete_segments"})) << "a live view keeps its last minute only";
    EXPECT_FALSE(Has(live, {"-hls_playlist_type", "event"}));
}

// The cases accept index.m3u8, init.mp4, and segment names with five or nine digits. They reject
// one or ten digits, signs, letters, paths, other extensions and trailing suffixes.
TEST(PlaybackPlan, OnlyTheNamesFfmpegWritesAreServed) {
    struct Case {
        const char* name;
        bool served;
    } cases[] = {
        {"index.m3u8", true},        {"init.mp4", true},          {"segment-00000.m4s", true},
        {"segment-123456789.m4s", true}, {"segment-1.m4s", false},   {"segment-1234567890.m4s", false},
        {"segment-0000a.m4s", false}, {"segment-00000.m4s.tmp", false}, {"index.m3u8.tmp", false},
        {"../index.m3u8", false},    {"segment-/0000.m4s", false}, {"", false},
        {"ffmpeg.errors", false},    {"segment-+0000.m4s", false}, {"segment-00000.mp4", false},
    };
    // The case's name is printed on failure so the rejected or accepted name is visible.
    for (const Case& c : cases) EXPECT_EQ(IsPlayerFileName(c.name), c.served) << c.name;
}

}  // namespace
