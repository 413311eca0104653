#include "library/MediaPool.h"

#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "library/Playlist.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// pool.dat is read only when it is a regular file: anything else reads as no pool.
File openForReading(const std::string& path) { return File(openRegularFile(path.c_str())); }

// A path field read safely even when a damaged record has no terminator.
QString pathOf(const PoolRecord& record)
{
    return QString::fromUtf8(record.path, qsizetype(strnlen(record.path, sizeof record.path)));
}

template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N - 1));
}

}  // namespace

std::string poolPath() { return ProgramFolder() + "pool.dat"; }

std::string poolTemporaryPath() { return ProgramFolder() + "pool2.dat"; }

std::optional<PoolRecord> findPoolRecord(const char* path, long* index)
{
    File file = openForReading(poolPath());
    if (!file || !path)
        return std::nullopt;
    const QString key = QString::fromUtf8(path).toUpper();
    PoolRecord record;
    for (long position = 0; std::fread(&record, sizeof record, 1, file.get()) == 1; ++position) {
        if (pathOf(record).toUpper() == key) {
            if (index)
                *index = position;
            return record;
        }
    }
    return std::nullopt;
}

bool appendPoolRecord(const PoolRecord& record)
{
    File file = openFile(poolPath(), "ab");
    if (!file)
        return false;
    bool written = std::fwrite(&record, sizeof record, 1, file.get()) == 1;
    return std::fclose(file.release()) == 0 && written;
}

PoolRecord poolRecordFromEntry(const PlaylistEntry& entry)
{
    PoolRecord record{};
    copyField(record.path, entry.path);
    copyField(record.title, entry.title);
    copyField(record.artist, entry.artist);
    copyField(record.genre, entry.genre);
    record.duration = entry.duration;
    record.bpm = entry.bpm;
    record.bpmKnown = entry.bpmKnown;
    return record;
}

bool updatePoolFromEntry(const PlaylistEntry& entry)
{
    PoolRecord record = poolRecordFromEntry(entry);
    long index = 0;
    if (!findPoolRecord(record.path, &index))
        return false;
    File file = openFile(poolPath(), "r+b");
    if (!file || std::fseek(file.get(), index * long(sizeof record), SEEK_SET) != 0)
        return false;
    bool written = std::fwrite(&record, sizeof record, 1, file.get()) == 1;
    return std::fclose(file.release()) == 0 && written;
}

std::vector<PoolRecord> readPool()
{
    std::vector<PoolRecord> records;
    File file = openForReading(poolPath());
    if (!file)
        return records;
    PoolRecord record;
    while (std::fread(&record, sizeof record, 1, file.get()) == 1)
        records.push_back(record);
    return records;
}

bool rewritePoolKeeping(const std::vector<long>& keep)
{
    const std::string temporary = poolTemporaryPath();
    auto fail = [&temporary] {
        std::remove(temporary.c_str());
        return false;
    };
    File source = openForReading(poolPath());
    if (!source)
        return false;
    File target = openFile(temporary, "wb");
    if (!target)
        return fail();
    PoolRecord record;
    size_t next = 0;
    for (long position = 0; next < keep.size() && std::fread(&record, sizeof record, 1, source.get()) == 1; ++position) {
        if (keep[next] != position)
            continue;
        ++next;
        if (std::fwrite(&record, sizeof record, 1, target.get()) != 1)
            return fail();
    }
    if (std::ferror(source.get()))
        return fail();
    // The survivors must be on the disk before they replace the only other copy.
    if (std::fflush(target.get()) != 0 || fsync(fileno(target.get())) != 0)
        return fail();
    if (std::fclose(target.release()) != 0)
        return fail();
    std::error_code error;
    std::filesystem::rename(temporary, poolPath(), error);
    if (error)
        return fail();
    return true;
}
