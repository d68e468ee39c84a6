// The temporary one-entry playlist through which a media address of several
// lines (the address, then "#EXTVLCOPT:" option lines) reaches the engine.
#pragma once

#include <string>

// "#EXTM3U", the address's second and following lines, then its first line,
// each ended by CR LF; "#EXTVLCOPT:no-video" and "#EXTVLCOPT:ts-es-id-pid" are
// cut out and lines left empty are dropped.
std::string RecorderPlaylistText(const std::string& mediaAddress);

// Writes the playlist, replacing any file of that name; raises
// vcl::EFCreateError when the file cannot be written.
void WriteRecorderPlaylist(const std::string& path, const std::string& mediaAddress);
