// readMediaInfo and the first decoded samples on arbitrary bytes named .mp3 and .wma.
#include "engine/MediaInfo.h"
#include "engine/MediaRuntime.h"
#include "fuzz/FuzzFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both names take the same road (the content decides); odd sizes use the other one.
    const char* extension = size % 2 ? ".wma" : ".mp3";
    const std::string path = writeFuzzFile(data, size, extension);
    MediaInfo info;
    if (readMediaInfo(path.c_str(), info)) {
        if (info.format.blockAlign == 0 || info.format.channels == 0 || info.format.channels > 2)
            std::abort();
        MediaReaderPtr reader = openMediaReader(path.c_str());
        MediaSample sample;
        for (int i = 0; reader && i < 64 && nextMediaSample(*reader, sample); ++i)
            if (sample.length % info.format.blockAlign != 0)
                std::abort();
    }
    return 0;
}
