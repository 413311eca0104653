#include "library/MediaPool.h"

#include "engine/FileWrites.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "library/Playlist.h"
#include "library/PoolIndex.h"
#include "ui/WriteFailures.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;


// pool.dat is read only when it is a regular file: anything else reads as no pool.
File openForReading(const std::string& path) { return File(openRegularFile(path.c_str())); }

template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N - 1));
}

// One record read at its position; false when the file has no whole record there.
bool readRecordAt(const std::string& file, long position, PoolRecord& record)
{
    const int fd = openRegularFileDescriptor(file.c_str());
    if (fd < 0)
        return false;
    const ssize_t got = ::pread(fd, &record, sizeof record, off_t(position) * off_t(sizeof record));
    ::close(fd);
    return got == ssize_t(sizeof record);
}

}  // namespace

std::string poolPath() { return programFolder() + "pool.dat"; }

std::string poolTemporaryPath() { return programFolder() + "pool2.dat"; }

std::optional<PoolRecord> findPoolRecord(const char* path, long* index)
{
    if (!path)
        return std::nullopt;
    const std::string file = poolPath();
    const QString key = poolKey(path);
    // The index may have been read just before a change from outside that kept the file's
    // identity (within the clock's resolution): what it names is checked, and once read afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<long> position = poolIndexFind(key);
        if (!position)
            return std::nullopt;
        PoolRecord record;
        if (readRecordAt(file, *position, record) && poolKey(record.path) == key) {
            if (index)
                *index = *position;
            return record;
        }
        poolIndexForget();
    }
    return std::nullopt;
}

bool appendPoolRecord(const PoolRecord& record)
{
    const std::string path = poolPath();
    poolIndexRefresh();
    std::uint64_t at = 0;
    const WriteError error = appendToFile(path, &record, sizeof record, sizeof record, &at);
    if (error == 0)
        poolIndexAppended(record, long(at / sizeof record));
    else
        poolIndexForget();
    return reportWrite(nullptr, PoolWriteFailure, path, error, WriteReport::OncePerFile);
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
    const std::string path = poolPath();
    const WriteError error = overwriteInFile(path, uint64_t(index) * sizeof record, &record, sizeof record);
    poolIndexRewroteInPlace();
    return reportWrite(nullptr, PoolWriteFailure, path, error, WriteReport::OncePerFile);
}

bool forEachPoolRecord(const std::function<void(const PoolRecord&, long)>& visit)
{
    File file = openForReading(poolPath());
    if (!file)
        return false;
    // Read a thousand records at a time: one read per record is slow for a large pool, and
    // the whole file at once would hold it all in memory.
    std::vector<PoolRecord> chunk(1024);
    long position = 0;
    size_t got;
    while ((got = std::fread(chunk.data(), sizeof(PoolRecord), chunk.size(), file.get())) > 0) {
        for (size_t n = 0; n < got; ++n)
            visit(chunk[n], position++);
        if (got < chunk.size())
            break;
    }
    return true;
}

std::vector<PoolRecord> readPool()
{
    std::vector<PoolRecord> records;
    forEachPoolRecord([&records](const PoolRecord& record, long) { records.push_back(record); });
    return records;
}

bool rewritePoolKeeping(const std::vector<long>& keep)
{
    const std::string path = poolPath();
    File source = openForReading(path);
    if (!source)
        return false;
    // The survivors go to pool2.dat, which replaces pool.dat only once it is complete.
    FileReplacement target(path, poolTemporaryPath());
    PoolRecord record;
    size_t next = 0;
    for (long position = 0; next < keep.size() && std::fread(&record, sizeof record, 1, source.get()) == 1; ++position) {
        if (keep[next] != position)
            continue;
        ++next;
        if (!target.write(&record, sizeof record))
            break;
    }
    if (std::ferror(source.get()))
        return false;
    const WriteError error = target.commit();
    if (error == 0)
        poolIndexForget();
    return reportWrite(nullptr, PoolWriteFailure, path, error);
}
