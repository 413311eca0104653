/*
 * Copies WAV recordings to the disc master as audio tracks, one fixed-size block at a time. For
 * each recording, stageBurnTracks opens the file, creates a track, adds its blocks and closes the
 * track before the next one begins. The hooks show status and percentage on the way and let the
 * caller pump messages; the first failure ends the run with its message.
 */
#include "cd/BurnStaging.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cd/DiscMaster.h"
#include "engine/WavFile.h"

std::string stageBurnTracks(DiscMaster& master, const std::vector<BurnTrack>& tracks,
                            const StagingHooks& hooks)
{
    std::vector<uint8_t> buffer(AudioBlockBytes);
    uint64_t blockCounter = 0;  // over the whole burn: the pump runs every 16th block
    for (size_t j = 0; j < tracks.size(); ++j) {
        WavReaderPtr wav = openWav(tracks[j].path.c_str());
        if (!wav)
            return "Track could not be Staged, invalid source file";
        char status[1400];
        std::snprintf(status, sizeof status, " Staging Audio Track %02zu : %s , Please Wait ...",
                      j + 1, tracks[j].rowText.c_str());
        hooks.status(status);
        // Whole blocks only: 100000 data bytes give 2 blocks (75264 bytes), and the last 24736
        // bytes are left out.
        const uint32_t blocks = wav->dataBytes / AudioBlockBytes;
        if (blocks == 0)
            return "Insufficient Audio Blocks";
        if (!master.createAudioTrack(1))
            return "Could not create Audio Track";
        uint32_t left = wav->dataBytes;
        for (uint32_t b = 0; b < blocks; ++b, ++blockCounter) {
            // The counter runs on across tracks to keep the interval even: after a first track of
            // 20 blocks, the second first pumps at its block 12, when the counter reaches 32.
            if (blockCounter % 16 == 0) {
                hooks.progress(int(100ull * b / blocks));
                hooks.pump();
            }
            // Zeroing first means a short read leaves silence in the block, not samples of the
            // block before.
            std::memset(buffer.data(), 0, buffer.size());
            const size_t want = std::min<size_t>(buffer.size(), left);
            const size_t got = std::fread(buffer.data(), 1, want, wav->file);
            left -= uint32_t(got);
            if (!master.addAudioTrackBlocks(buffer.data(), AudioBlockBytes))
                return "Could not add Audio Track Block.  Some Re-Writeable Discs do not support "
                       "Audio Tracks, Please use a different Disc Format (ie. CD-R/DVDR)";
        }
        hooks.progress(100);
        if (!master.closeAudioTrack())
            return "Could not Close the Audio Track";
        closeWav(wav);
        hooks.progress(0);
    }
    return {};
}

std::string burnRowText(const std::string& path, double dataBytes)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name of fewer than four characters becomes empty.
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return name + " (" + megabytesText(dataBytes) + " Mb)";
}

std::string megabytesText(double bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", bytes / 1048576.0);
    return text;
}
