#pragma once
// The media pool's index: the compared form of each path in pool.dat (upper-cased) to the
// position of the first record that holds it, so a lookup reads one record instead of the
// whole file. Built from pool.dat when first asked, kept current by the pool's own appends
// and rewrites, and built again whenever pool.dat is not the file it last saw (another
// path, size, modification time or inode: a change made outside the program). Main thread.
#include <QString>

#include <optional>

struct PoolRecord;

// The compared form of a path: upper-cased, as the pool compares paths.
QString poolKey(const char* path);

// The position of the first record in pool.dat whose path has the compared form `key`;
// none when it has no such record or cannot be read.
std::optional<long> poolIndexFind(const QString& key);

// Reads pool.dat again when it is not the file the index last saw; the pool calls it
// before it writes, so that its own write is the only change the index must take in.
void poolIndexRefresh();

// The pool wrote `record` at `position` itself (an append): the index takes
// it in without reading the file again.
void poolIndexAppended(const PoolRecord& record, long position);

// The pool rewrote a record in place (same path) or the whole file: the index notes the
// file's new identity, or forgets everything so the next lookup reads the file again.
void poolIndexRewroteInPlace();
void poolIndexForget();
