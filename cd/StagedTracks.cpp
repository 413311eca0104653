#include "cd/StagedTracks.h"

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "cd/CdDrive.h"

namespace {

// A new private folder for one burn. The staged audio of a full disc is 700 MB and more,
// so it goes where large temporary files go, not into the runtime folder (a small tmpfs).
std::string makeStagingFolder()
{
    std::error_code ec;
    std::string pattern = std::filesystem::temp_directory_path(ec).string();
    if (ec || pattern.empty())
        pattern = "/tmp";
    pattern += "/mixora-burn-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

StagedTracks::~StagedTracks()
{
    clear();
}

bool StagedTracks::createTrack()
{
    if (file_)
        return false;
    if (folder_.empty())
        folder_ = makeStagingFolder();
    if (folder_.empty())
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "/track%02zu.raw", tracks_.size() + 1);
    Track track{folder_ + name, 0};
    const int fd = ::open(track.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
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
    if (!folder_.empty())
        std::filesystem::remove(folder_, ec);  // only when empty: nothing else was put there
    folder_.clear();
}

uint32_t StagedTracks::totalSectors() const
{
    uint32_t total = 0;
    for (const Track& t : tracks_)
        total += t.sectors;
    return total;
}
