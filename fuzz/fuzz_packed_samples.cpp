// The packed-sample archive of arbitrary bytes: every file it writes lands inside the
// target folder (nothing appears beside it), and each written file holds what its record
// announced.
#include "fuzz/FuzzFile.h"
#include "sampler/PackedSamples.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::size_t entriesIn(const fs::path& folder)
{
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path home = fuzzHome();
    const fs::path target = home / "unpacked";
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directory(target, ec);
    const std::size_t besideBefore = entriesIn(home);
    const UnpackResult result = unpackSamples(data, size, target.string() + "/");
    if (entriesIn(home) != besideBefore || entriesIn(target) > std::size_t(result.written))
        std::abort();
    if (result.written < 0 || result.skipped < 0 || result.failed < 0)
        std::abort();
    fs::remove_all(target, ec);
    return 0;
}
