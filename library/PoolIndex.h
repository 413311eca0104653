#pragma once
// The media pool's index: the compared form of each path in pool.dat (upper-cased) to the
// position of the first record that holds it, so a lookup reads one record instead of the
// whole file. Built from pool.dat when first asked, kept current by the pool's own appends
// and rewrites, and built again whenever pool.dat is not the file it last saw (another
// path, size, modification time or inode: a change made outside the program). Main thread.
#include <QString>

#include <optional>
#include <string>

struct PoolRecord;

// The compared form of a path: upper-cased, as the pool compares paths.
QString poolKey(const char* path);

// The position of the first record whose path has the compared form `key`, in the pool
// file at `poolFile`; none when it has no such record or cannot be read.
std::optional<long> poolIndexFind(const std::string& poolFile, const QString& key);

// Reads pool.dat again when it is not the file the index last saw; the pool calls it
// before it writes, so that its own write is the only change the index must take in.
void poolIndexRefresh(const std::string& poolFile);

// The pool wrote `record` at `position` of `poolFile` itself (an append): the index takes
// it in without reading the file again.
void poolIndexAppended(const std::string& poolFile, const PoolRecord& record, long position);

// The pool rewrote a record in place (same path) or the whole file: the index notes the
// file's new identity, or forgets everything so the next lookup reads the file again.
void poolIndexRewroteInPlace(const std::string& poolFile);
void poolIndexForget();
