// The library's own data files (pool.dat, search.dat, genres.txt, a saved play list) read as
// missing when something that is no regular file stands at their name: at once, and the
// program goes on with an empty pool, no results, no genres and no play list.
#include "library/GenreList.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "library/PlaylistFile.h"
#include "library/SearchResults.h"
#include "tests/support/not_regular_files.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

TEST(LibraryDataFiles, WhatIsNoRegularFileReadsAsMissing)
{
    testsupport::HangGuard guard;
    struct Reader {
        const char* name;
        std::function<std::string()> path;
        std::function<bool()> readsNothing;
    };
    const Reader readers[] = {
        {"pool.dat", poolPath, [] { return readPool().empty() && !findPoolRecord("/music/a.mp3"); }},
        {"search.dat", searchResultsPath, [] { return readSearchResults().empty(); }},
        {"genres.txt", genreFilePath, [] { return readGenreList() == 0 && genreAt(0) == nullptr; }},
        {"a play list", [] { return testsupport::homePath("Set.mxp").string(); },
         [] {
             Playlist list{};
             list.count = 3;
             return !readPlaylistFile(testsupport::homePath("Set.mxp").string(), list) && list.count == 3;
         }},
    };
    for (testsupport::SpecialKind kind : testsupport::AllSpecialKinds) {
        for (const Reader& reader : readers) {
            testsupport::SpecialFile special(kind, reader.path());
            ASSERT_TRUE(special.made());
            EXPECT_TRUE(reader.readsNothing()) << reader.name << " as a " << testsupport::specialKindName(kind);
        }
    }
}

}  // namespace
