// openWav and readMediaInfo on arbitrary bytes named .wav: every sample byte the reader
// promises must be readable, and nothing may crash or stay open.
#include "engine/MediaInfo.h"
#include "engine/WavFile.h"
#include "fuzz/FuzzFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeFuzzFile(data, size, ".wav");
    if (WavReaderPtr reader = openWav(path.c_str())) {
        if (std::int64_t(reader->dataOffset) + reader->dataBytes > std::int64_t(size))
            std::abort();
        std::vector<std::uint8_t> bytes(reader->dataBytes);
        if (std::fread(bytes.data(), 1, bytes.size(), reader->file) != bytes.size())
            std::abort();
        if (reader->format.blockAlign == 0)
            std::abort();
        closeWav(reader);
    }
    MediaInfo info;
    readMediaInfo(path.c_str(), info);
    return 0;
}
