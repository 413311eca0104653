#pragma once
// StagedTracks: audio tracks handed over for a burn, kept as raw 2352-byte sectors in one
// file per track until the disc is recorded. The files live in a folder of their own that
// only this user can enter (made by mkdtemp, mode 0700, under $TMPDIR or /tmp), and each is
// created where nothing stands, never through a link: another user can neither read the
// staged audio nor turn a burn's writes onto one of this user's files. clear() and the
// destructor remove the files and the folder, however the burn ended.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StagedTracks {
public:
    StagedTracks() = default;
    ~StagedTracks();
    StagedTracks(const StagedTracks&) = delete;
    StagedTracks& operator=(const StagedTracks&) = delete;

    // The first track of a burn makes the folder.
    bool createTrack();
    bool append(const uint8_t* pcm, long bytes);
    bool closeTrack();
    // Removes every staged track, its file and the folder.
    void clear();

    struct Track {
        std::string path;
        uint32_t sectors = 0;
    };
    const std::vector<Track>& tracks() const { return tracks_; }
    uint32_t totalSectors() const;
    bool trackOpen() const { return file_ != nullptr; }
    // The folder of the running burn; empty before its first track and after clear().
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::vector<Track> tracks_;
    std::FILE* file_ = nullptr;
};
