#pragma once
// The media the program carries for its first run, made during the build by the content
// maker (resources/content/) and linked into the program: the two demonstration songs as
// WMA files, the metronome WAV and the packed-sample archive, each byte for byte the file
// the first run writes.
#include <cstdint>
#include <span>

// Song 0 or 1 of DemoSongs.
std::span<const std::uint8_t> demoSongResource(int song);
// Its duration in 100 ns units, as the media runtime reports it for the file.
std::uint64_t demoSongDuration(int song);

std::span<const std::uint8_t> metronomeResource();
std::span<const std::uint8_t> packedSampleResource();
