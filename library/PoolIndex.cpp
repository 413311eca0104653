#include "library/PoolIndex.h"

#include "library/MediaPool.h"

#include <QHash>

#include <cstring>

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
    // Identity first: a change made while reading shows as a new identity at the next lookup.
    const std::optional<FileIdentity> identity = identityOf(poolFile);
    if (forEachPoolRecord([&ix](const PoolRecord& r, long position) { keepFirst(ix, poolKey(r.path), position); }))
        ix.identity = identity;
}

// The index of pool.dat, read again when the file is not the one it last saw.
Index& currentIndex()
{
    const std::string poolFile = poolPath();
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

std::optional<long> poolIndexFind(const QString& key)
{
    const Index& ix = currentIndex();
    const auto found = ix.firstRecord.constFind(key);
    if (found == ix.firstRecord.cend())
        return std::nullopt;
    return found.value();
}

void poolIndexRefresh() { currentIndex(); }

void poolIndexAppended(const PoolRecord& record, long position)
{
    Index& ix = index();
    const std::string poolFile = poolPath();
    if (ix.file != poolFile || !ix.identity) {
        ix.identity.reset();  // read afresh at the next lookup
        return;
    }
    keepFirst(ix, poolKey(record.path), position);
    ix.identity = identityOf(poolFile);
}

void poolIndexRewroteInPlace()
{
    Index& ix = index();
    if (ix.file == poolPath() && ix.identity)
        ix.identity = identityOf(ix.file);
}

void poolIndexForget() { index().identity.reset(); }
