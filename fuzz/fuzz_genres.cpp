// genres.txt of arbitrary bytes: the list walk stays inside the names area, every listed
// name is found again by the genre rule, and a tag taken from the input is spelled by it.
#include "fuzz/FuzzFile.h"
#include "library/GenreList.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzHome();
    if (!writeFuzzFileAt(genreFilePath(), data, size))
        return 0;
    const std::uint32_t count = readGenreList();
    const GenreList& list = genres();
    const char* end = list.names + list.capacity;
    // The names lie one after another, each ended inside the area; the list's own walk
    // finds the last one where this walk does.
    const char* name = list.names;
    const char* last = nullptr;
    for (std::uint32_t i = 0; i < count; ++i, name += std::strlen(name) + 1) {
        if (name >= end || !std::memchr(name, 0, std::size_t(end - name)))
            std::abort();
        last = name;
    }
    if (count > 0 && genreAt(count - 1) != last)
        std::abort();
    if (genreAt(count) != nullptr)
        std::abort();
    if (count > 0) {
        char spelled[256];
        spellGenre(genreAt(count - 1), spelled, sizeof spelled);
        if (!std::memchr(spelled, 0, sizeof spelled) || readGenreList() != count)
            std::abort();  // a listed genre is never appended again
    }
    // The first line of the input as a tag, cut where a tag field would cut it.
    const std::string tag(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    char spelled[256];
    spellGenre(tag.substr(0, tag.find_first_of("\r\n")).c_str(), spelled, sizeof spelled);
    if (!std::memchr(spelled, 0, sizeof spelled))
        std::abort();
    return 0;
}
