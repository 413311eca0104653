#pragma once
// Handing recordings to the disc master's Red Book format, one audio track each, in
// blocks of 37632 bytes (16 sectors).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DiscMaster;

struct BurnTrack {
    std::string rowText;  // the recording's row in the burn list
    std::string path;     // its WAV file
};

struct StagingHooks {
    std::function<void(int percent)> progress;
    std::function<void(const std::string& text)> status;
    std::function<void()> pump;
};

// Stages every track in order. Returns an empty text on success, otherwise the error
// message of the first track that failed (nothing after it is staged). The data behind a
// recording's last whole block is not staged.
std::string stageBurnTracks(DiscMaster& master, const std::vector<BurnTrack>& tracks,
                            const StagingHooks& hooks);

// The list row of a recording: its file name less the last four characters, then its data
// length in megabytes: "Mix 1 (10.00 Mb)".
std::string burnRowText(const std::string& path, double dataBytes);

// Bytes in megabytes with two decimals: "702.83".
std::string megabytesText(double bytes);
