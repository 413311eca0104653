// A CUE sheet of arbitrary text over two small BIN files: the image drive answers for it as
// a disc (or as no disc), its table of contents stays within the disc, and each listed track
// reads its first sectors or refuses them.
#include "cd/CdDrive.h"
#include "cd/CdImage.h"
#include "cd/CdImageProvider.h"
#include "fuzz/FuzzFile.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void writeBin(const std::string& path, std::size_t sectors)
{
    std::vector<std::uint8_t> bytes(sectors * CdSectorBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    writeFuzzFileAt(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool bins = [] {
        writeBin(fuzzHome() + "a.bin", 12);
        writeBin(fuzzHome() + "b.bin", 5);
        return true;
    }();
    (void)bins;
    const std::string cue = fuzzHome() + "disc.cue";
    if (!writeFuzzFileAt(cue, data, size))
        return 0;

    CdImage image;
    std::string error;
    if (loadCdImage(cue, image, error)) {
        for (const CdImageTrack& track : image.tracks)
            if (track.start >= image.totalSectors || cdImageTrackAt(image, track.start) == nullptr)
                std::abort();
    }

    cdInit(std::make_unique<CdImageProvider>(cue), AspiProviderImage);
    std::vector<std::uint8_t> sectors(2 * CdSectorBytes);
    for (int d = 0; d < CdDevices.count; ++d) {
        const CdToc& toc = CdTocs[d];
        const int first = cdTocFirstTrack(toc), last = cdTocLastTrack(toc);
        if (first < 0 || last > 99 || first > last)
            std::abort();
        if (last == 0)
            continue;
        // The start table takes the numbering to begin at 1; a disc numbered so has its
        // tracks in rising order up to the lead-out.
        const std::uint32_t leadOut = cdTocStart(toc, last + 1);
        for (int t = first; t <= last; ++t) {
            const std::uint32_t start = cdTocStart(toc, t);
            if (first == 1 && (start >= cdTocStart(toc, t + 1) || start > leadOut))
                std::abort();
            if (start >= 150 && start < leadOut)
                (void)cdReadSectors(d, start - 150, 2, sectors.data());
        }
    }
    cdInit(nullptr, AspiProviderNone);
    return 0;
}
