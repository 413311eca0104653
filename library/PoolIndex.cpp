#include "library/PoolIndex.h"

#include "library/MediaPool.h"

#include <QHash>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace {

// What identifies one state of pool.dat: a change from outside shows in one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct Index {
    std::string file;
    std::optional<FileIdentity> identity;  // none: the index is empty and must be read
    QHash<QString, long> firstRecord;
};

Index& index()
{
    static Index instance;
    return instance;
}

// The first record of a path is the one that counts; later ones are never indexed.
void keepFirst(Index& ix, const QString& key, long position)
{
    if (!ix.firstRecord.contains(key))
        ix.firstRecord.insert(key, position);
}

void rebuild(Index& ix, const std::string& poolFile)
{
    ix.file = poolFile;
    ix.firstRecord.clear();
    ix.identity.reset();
    std::FILE* file = std::fopen(poolFile.c_str(), "rb");
    if (!file)
        return;
    // Identity first: a change made while reading shows as a new identity at the next lookup.
    ix.identity = identityOf(poolFile);
    std::vector<PoolRecord> chunk(1024);
    long position = 0;
    size_t got;
    while ((got = std::fread(chunk.data(), sizeof(PoolRecord), chunk.size(), file)) > 0) {
        for (size_t n = 0; n < got; ++n, ++position)
            keepFirst(ix, poolKey(chunk[n].path), position);
        if (got < chunk.size())
            break;
    }
    std::fclose(file);
}

// The index for `poolFile`, read again when the file is not the one it last saw.
Index& currentIndex(const std::string& poolFile)
{
    Index& ix = index();
    const std::optional<FileIdentity> now = identityOf(poolFile);
    if (ix.file != poolFile || !ix.identity || !now || !(*ix.identity == *now))
        rebuild(ix, poolFile);
    return ix;
}

}  // namespace

QString poolKey(const char* path)
{
    return QString::fromUtf8(path, qsizetype(strnlen(path, sizeof PoolRecord::path))).toUpper();
}

std::optional<long> poolIndexFind(const std::string& poolFile, const QString& key)
{
    const Index& ix = currentIndex(poolFile);
    const auto found = ix.firstRecord.constFind(key);
    if (found == ix.firstRecord.cend())
        return std::nullopt;
    return found.value();
}

void poolIndexRefresh(const std::string& poolFile) { currentIndex(poolFile); }

void poolIndexAppended(const std::string& poolFile, const PoolRecord& record, long position)
{
    Index& ix = index();
    if (ix.file != poolFile || !ix.identity) {
        ix.identity.reset();  // read afresh at the next lookup
        return;
    }
    keepFirst(ix, poolKey(record.path), position);
    ix.identity = identityOf(poolFile);
}

void poolIndexRewroteInPlace(const std::string& poolFile)
{
    Index& ix = index();
    if (ix.file == poolFile && ix.identity)
        ix.identity = identityOf(poolFile);
}

void poolIndexForget() { index().identity.reset(); }
