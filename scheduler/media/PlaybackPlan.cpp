#include "scheduler/media/PlaybackPlan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace schedule::media {

namespace {

// What Chromium's Media Source Extensions take in fMP4 segments from hls.js, as ffprobe names
// them. MP3 is not among them (refused when appended): it is encoded again, as AAC.
constexpr std::array kBrowserVideo{"h264"};
constexpr std::array kBrowserAudio{"aac"};

// Segments of a few seconds: a seek lands near where it was asked, a live view stays close to live.
constexpr int kSegmentSeconds = 4;
// The segments a live view keeps: about half a minute behind live.
constexpr int kLiveSegments = 8;

template <size_t N>
StreamHandling HandlingOf(const std::string& codec, const std::array<const char*, N>& decoded) {
    return std::find(decoded.begin(), decoded.end(), codec) != decoded.end() ? StreamHandling::Copy
                                                                                : StreamHandling::Transcode;
}

}  // namespace

std::vector<ProbedStream> StreamsOfProbe(const std::string& probeJson) {
    const nlohmann::json probe = nlohmann::json::parse(probeJson, nullptr, false);
    if (!probe.is_object() || !probe.contains("streams") || !probe["streams"].is_array())
        throw std::runtime_error("ffprobe did not list the streams");
    std::vector<ProbedStream> streams;
    for (const nlohmann::json& stream : probe["streams"])
        if (stream.is_object())
            streams.push_back({stream.value("codec_type", ""), stream.value("codec_name", "")});
    return streams;
}

std::optional<PlaybackPlan> PlanFor(const std::vector<ProbedStream>& streams) {
    PlaybackPlan plan;
    for (const ProbedStream& stream : streams) {
        if (stream.Kind == "video" && !plan.Video) plan.Video = HandlingOf(stream.Codec, kBrowserVideo);
        if (stream.Kind == "audio" && !plan.Audio) {
            plan.Audio = HandlingOf(stream.Codec, kBrowserAudio);
            plan.AudioCodec = stream.Codec;
        }
    }
    if (!plan.Video && !plan.Audio) return std::nullopt;
    return plan;
}

bool IsPlayerFileName(const std::string& name) {
    if (name == kPlaylistName || name == kInitName) return true;
    const std::string prefix = "segment-", suffix = ".m4s";
    if (name.size() < prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.size() >= 5 && digits.size() <= 9 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> ProbeArguments(const std::string& input) {
    return {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of", "json", input};
}

std::vector<std::string> PackagingArguments(const PlaybackPlan& plan, const std::string& input, PlaylistForm form,
                                            const std::string& folder) {
    std::vector<std::string> arguments{"-hide_banner", "-nostdin", "-loglevel", "error"};
    // A file still being recorded is read on as it grows, until the player stops asking.
    if (form == PlaylistForm::FromStartGrowing) arguments.insert(arguments.end(), {"-follow", "1"});
    arguments.insert(arguments.end(), {"-i", input});
    if (plan.Video) arguments.insert(arguments.end(), {"-map", "0:v:0"});
    if (plan.Audio) arguments.insert(arguments.end(), {"-map", "0:a:0"});
    if (plan.Video == StreamHandling::Copy) arguments.insert(arguments.end(), {"-c:v", "copy"});
    if (plan.Video == StreamHandling::Transcode)
        // The cheapest encoding, at most 720 lines, a key frame at each segment's start so
        // that every segment can be played on its own.
        arguments.insert(arguments.end(),
                         {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "23", "-pix_fmt", "yuv420p", "-vf",
                          "scale=-2:min(ih\\,720)", "-force_key_frames",
                          "expr:gte(t,n_forced*" + std::to_string(kSegmentSeconds) + ")"});
    if (plan.Audio == StreamHandling::Copy) arguments.insert(arguments.end(), {"-c:a", "copy"});
    // AAC as a transport stream carries it (ADTS) takes MP4's header instead.
    if (plan.Audio == StreamHandling::Copy && plan.AudioCodec == "aac")
        arguments.insert(arguments.end(), {"-bsf:a", "aac_adtstoasc"});
    if (plan.Audio == StreamHandling::Transcode)
        arguments.insert(arguments.end(), {"-c:a", "aac", "-ac", "2", "-b:a", "128k"});
    arguments.insert(arguments.end(), {"-f", "hls", "-hls_time", std::to_string(kSegmentSeconds), "-hls_segment_type",
                                       "fmp4", "-hls_fmp4_init_filename", kInitName, "-hls_segment_filename",
                                       folder + "/segment-%05d.m4s"});
    if (form == PlaylistForm::LiveWindow)
        arguments.insert(arguments.end(), {"-hls_list_size", std::to_string(kLiveSegments), "-hls_flags", "delete_segments"});
    else
        arguments.insert(arguments.end(), {"-hls_playlist_type", "event"});
    arguments.push_back(folder + "/" + kPlaylistName);
    return arguments;
}

}  // namespace schedule::media
