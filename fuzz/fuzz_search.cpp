// search.dat of arbitrary bytes: every whole record is read and the result list's texts are
// made of each one, as the search window does when it opens.
#include "engine/PathText.h"
#include "fuzz/FuzzFile.h"
#include "library/ReportList.h"
#include "library/SearchResults.h"
#include "ui/TextHelpers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzHome();
    if (!writeFuzzFileAt(searchResultsPath(), data, size))
        return 0;
    const std::vector<PoolRecord> records = readSearchResults();
    if (records.size() != size / sizeof(PoolRecord))
        std::abort();
    for (const PoolRecord& r : records) {
        const QString path = recordText(r.path);
        if (recordText(r.title).isEmpty())
            (void)fileNameOf(path.toUtf8().constData());
        (void)recordText(r.artist);
        (void)recordText(r.genre);
        (void)durationText(std::int64_t(r.duration));
    }
    return 0;
}
