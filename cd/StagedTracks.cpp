#include "cd/StagedTracks.h"

#include <filesystem>

#include "cd/CdDrive.h"

StagedTracks::StagedTracks(std::string folder) : folder_(std::move(folder)) {}

StagedTracks::~StagedTracks()
{
    clear();
}

bool StagedTracks::createTrack()
{
    if (file_)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    char name[32];
    std::snprintf(name, sizeof name, "/track%02zu.raw", tracks_.size() + 1);
    Track track{folder_ + name, 0};
    file_ = std::fopen(track.path.c_str(), "wb");
    if (!file_)
        return false;
    tracks_.push_back(track);
    return true;
}

bool StagedTracks::append(const uint8_t* pcm, long bytes)
{
    if (!file_ || bytes <= 0 || bytes % CdSectorBytes != 0)
        return false;
    if (std::fwrite(pcm, 1, size_t(bytes), file_) != size_t(bytes))
        return false;
    tracks_.back().sectors += uint32_t(bytes / CdSectorBytes);
    return true;
}

bool StagedTracks::closeTrack()
{
    if (!file_)
        return false;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

void StagedTracks::clear()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    for (const Track& t : tracks_)
        std::filesystem::remove(t.path, ec);
    tracks_.clear();
    std::filesystem::remove(folder_, ec);  // only when empty
}

uint32_t StagedTracks::totalSectors() const
{
    uint32_t total = 0;
    for (const Track& t : tracks_)
        total += t.sectors;
    return total;
}
