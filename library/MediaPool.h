#pragma once
// The media pool: what the program knows of every media file it has met (tags, length and
// above all the tempo), so a tempo measured once is never measured again.
//
// pool.dat in programFolder() is nothing but PoolRecords one after another, in the order
// they were appended; the count is the file size / 1812 (a trailing partial record is
// ignored). Records are never sorted; the first record whose path matches is the one that
// counts. Lookups go through the in-memory index of PoolIndex.h and read one record; an
// append starts at the end of the last whole record, so a torn tail is overwritten. A
// missing or unreadable pool.dat finds nothing and updates nothing; the next append
// creates it. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PlaylistEntry;

#pragma pack(push, 4)
struct PoolRecord {
    char path[1024];  // the key: full path of the media file
    char title[256];
    char artist[256];
    char genre[256];
    uint64_t duration;  // 100 ns units
    double bpm;
    uint32_t bpmKnown;  // 1 = the tempo was measured or typed in
};
#pragma pack(pop)
static_assert(sizeof(PoolRecord) == 1812);

// programFolder() + "pool.dat", and the temporary file of a deletion.
std::string poolPath();
std::string poolTemporaryPath();

// The first record whose path equals `path`, compared upper-cased; none when there is no
// match or no readable pool.dat. `index` (optional) receives its position.
std::optional<PoolRecord> findPoolRecord(const char* path, long* index = nullptr);

// What the message says when pool.dat cannot be written.
inline constexpr const char* PoolWriteFailure = "The Media Pool Database could not be Saved to";

// Appends one record at the end of pool.dat (created if missing), at the end of its last
// whole record: a partial record left by an earlier failure is overwritten. False when it
// cannot; the failure is told once (WriteReport::OncePerFile).
bool appendPoolRecord(const PoolRecord& record);

// A record made from a play-list entry: path, title, artist, genre, duration, bpm, bpmKnown.
PoolRecord poolRecordFromEntry(const PlaylistEntry& entry);

// Overwrites, in place, the first record with the entry's path; writes nothing when the
// pool has none. True when a record was written; a failure is told as for appends.
bool updatePoolFromEntry(const PlaylistEntry& entry);

// Calls visit(record, position) for every whole record of pool.dat in file order, reading
// a chunk of records at a time; false when there is no readable pool.dat.
bool forEachPoolRecord(const std::function<void(const PoolRecord&, long)>& visit);

// Every whole record of pool.dat, in file order (empty when there is none).
std::vector<PoolRecord> readPool();

// Keeps only the records at the positions in `keep` (ascending): the survivors are
// written to pool2.dat, which then replaces pool.dat in one rename. When anything fails,
// pool2.dat is removed and pool.dat keeps all its records; returns false (a failed write is
// told).
bool rewritePoolKeeping(const std::vector<long>& keep);
