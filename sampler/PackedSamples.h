#pragma once
// The packed-sample archive: the shipped sounds travel as one block of records, each a
// NUL-terminated file name, a u32 little-endian byte count and that many content bytes.
// A record with an empty name ends the archive; nothing after it is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PackedSample {
    std::string name;               // file name, kept with its letter case
    std::vector<std::uint8_t> content;
};

struct UnpackResult {
    int written = 0;    // files created in the folder
    int skipped = 0;    // records whose name would leave the folder ("/" or "..")
    int failed = 0;     // records whose file could not be written
    bool complete = false;  // the end record was reached and every file was written
};

// Writes every record of the archive as folder + name (created or truncated). A name
// holding "/" or ".." is skipped so that no record can write outside the folder. The
// archive stops at the end record or at a record cut short (no NUL, no size or fewer
// content bytes than announced). A file that cannot be written is counted as failed and
// the records after it are still written. folder must end with '/'.
UnpackResult unpackSamples(const std::uint8_t* data, std::size_t size, const std::string& folder);

// Builds an archive of the given records followed by the end record. Used to make the
// first-run content.
std::vector<std::uint8_t> packSamples(const std::vector<PackedSample>& records);
