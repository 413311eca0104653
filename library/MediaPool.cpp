#include "library/MediaPool.h"

#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"
#include "library/Playlist.h"
#include "library/PoolIndex.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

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

std::string poolPath() { return ProgramFolder() + "pool.dat"; }

std::string poolTemporaryPath() { return ProgramFolder() + "pool2.dat"; }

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
    const std::string file = poolPath();
    poolIndexRefresh();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The record goes after the last whole record: a tail torn by an earlier failed write
    // is overwritten, so every record stays at a multiple of the record size.
    struct stat info {};
    bool written = ::fstat(fd, &info) == 0;
    const long position = long(info.st_size / off_t(sizeof record));
    const char* bytes = reinterpret_cast<const char*>(&record);
    for (size_t done = 0; written && done < sizeof record;) {
        const ssize_t n = ::pwrite(fd, bytes + done, sizeof record - done, off_t(position) * off_t(sizeof record) + off_t(done));
        if (n <= 0)
            written = false;
        else
            done += size_t(n);
    }
    written = ::close(fd) == 0 && written;
    if (written)
        poolIndexAppended(record, position);
    else
        poolIndexForget();
    return written;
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
    written = std::fclose(file.release()) == 0 && written;
    poolIndexRewroteInPlace();
    return written;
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
    poolIndexForget();
    return true;
}
