#pragma once
// Writing the files the user keeps so that none is ever left half-written. A whole-file
// rewrite goes to a temporary file in the target's folder, is flushed to the disk and then
// renamed over the old file: until the new file is complete the old one stays whole, and a
// failure removes the temporary file. Appends and in-place overwrites check every byte.
// Each operation gives 0 or the errno value of the first step that failed;
// writeFailureReason puts that into words. Any thread but the audio callbacks.
#include <cstddef>
#include <cstdint>
#include <string>

// 0 when everything was written, otherwise the errno value of the first failure.
using WriteError = int;

// The reason of a failure as the user reads it, e.g. "The disk is full".
std::string writeFailureReason(WriteError error);

// A new version of one file, written piece by piece and put in place by commit().
class FileReplacement {
public:
    // The new version is written to `temporaryPath` (in the same folder), or to a hidden
    // name of its own beside the target when none is given.
    explicit FileReplacement(const std::string& path, const std::string& temporaryPath = {});
    // Removes the temporary file unless commit() put it in place.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends bytes to the new version; false from the first failure on.
    bool write(const void* bytes, std::size_t size);
    // Flushes the new version to the disk and renames it over the old file. Content that
    // can be made again (the first-run files) may skip the flush: it is still put in place
    // whole, only a power cut may lose it.
    WriteError commit(bool flush = true);
    // The first failure so far (0 while all is well).
    WriteError error() const { return error_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    WriteError error_ = 0;
};

// The whole file in one replacement (flushed unless `flush` is false, as for commit()).
WriteError replaceFile(const std::string& path, const void* bytes, std::size_t size, bool flush = true);

// Appends bytes at the end of the file (created when missing). With recordBytes above 1
// the file is taken as a run of records: a partial record at its end (torn by an earlier
// failure) is cut off first, so the new bytes start on a record boundary. A failed append
// cuts the file back to where it began. `at` (optional) receives the offset the bytes went to.
WriteError appendToFile(const std::string& path, const void* bytes, std::size_t size,
                        std::size_t recordBytes = 1, std::uint64_t* at = nullptr);

// Exports and ripped tracks are written under a clearly marked name beside their target,
// "<name> (unfinished).<ext>", and renamed to the target once complete: a failed one
// leaves an older file of the target name untouched, a killed one is plainly unfinished.
std::string unfinishedPath(const std::string& path);
// Puts the complete output in place of the target.
WriteError completeOutput(const std::string& unfinished, const std::string& path);

// Writes all bytes to an open descriptor, at its position or, when offset is not
// negative, at offset; short writes are continued.
WriteError writeFully(int fd, const void* bytes, std::size_t size, long long offset = -1);

// Overwrites bytes of an existing file at `offset`.
WriteError overwriteInFile(const std::string& path, std::uint64_t offset, const void* bytes, std::size_t size);
