#pragma once
// StagedTracks: audio tracks handed over for a burn, kept as raw 2352-byte sectors in one
// file per track in a folder of their own until the disc is recorded.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StagedTracks {
public:
    explicit StagedTracks(std::string folder);
    ~StagedTracks();
    StagedTracks(const StagedTracks&) = delete;
    StagedTracks& operator=(const StagedTracks&) = delete;

    bool createTrack();
    bool append(const uint8_t* pcm, long bytes);
    bool closeTrack();
    // Removes every staged track and its file.
    void clear();

    struct Track {
        std::string path;
        uint32_t sectors = 0;
    };
    const std::vector<Track>& tracks() const { return tracks_; }
    uint32_t totalSectors() const;
    bool trackOpen() const { return file_ != nullptr; }

private:
    std::string folder_;
    std::vector<Track> tracks_;
    std::FILE* file_ = nullptr;
};
