// How a recording or a channel reaches the page's player: each stream the browser decodes
// from fMP4 (H.264 video, AAC audio) is repackaged as it is, any other (MPEG-2 video, MP2
// or MP3 audio, MPEG-4 part 2...) is transcoded; either way ffmpeg writes HLS with fMP4 segments
// that hls.js plays.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace schedule::media {

struct ProbedStream {
    std::string Kind;   // "video", "audio", ...
    std::string Codec;  // ffprobe's codec_name
};

enum class StreamHandling { Copy, Transcode };

struct PlaybackPlan {
    std::optional<StreamHandling> Video, Audio;  // nothing when there is no such stream
    std::string AudioCodec;                      // as probed
};

// The streams of ffprobe's JSON (-show_entries stream=codec_type,codec_name -of json);
// raises std::runtime_error on anything else.
std::vector<ProbedStream> StreamsOfProbe(const std::string& probeJson);

// The first video and the first audio stream, each copied when browsers decode it. Nothing
// when there is neither.
std::optional<PlaybackPlan> PlanFor(const std::vector<ProbedStream>& streams);

// The form of the playlist: a file played from its start (growing while it records), or a
// live channel of which only the last minute is kept.
enum class PlaylistForm { FromStart, FromStartGrowing, LiveWindow };

// The playlist's and the segments' names in the folder; the only names served from it.
inline constexpr const char* kPlaylistName = "index.m3u8";
inline constexpr const char* kInitName = "init.mp4";
// Whether `name` is one of those ffmpeg writes: the playlist, the init segment, or
// "segment-" with 5 to 9 digits and ".m4s".
bool IsPlayerFileName(const std::string& name);

// ffprobe's arguments for the streams of `input` (a path or an address).
std::vector<std::string> ProbeArguments(const std::string& input);

// ffmpeg's arguments writing `input` as `plan` says into `folder`.
std::vector<std::string> PackagingArguments(const PlaybackPlan& plan, const std::string& input, PlaylistForm form,
                                            const std::string& folder);

}  // namespace schedule::media
