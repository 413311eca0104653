/*
 * Keeps the results of a media search on disk as raw PoolRecord images, so the layout of that
 * struct is the file format. A search empties the file and then appends to it, and the reader
 * loads it whole. Each call opens the path afresh, and both writers return what reportWrite makes
 * of the outcome.
 */
#include "library/SearchResults.h"

#include "ui/WriteFailures.h"
#include "engine/FileWrites.h"
#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"

#include <cstdio>

std::string searchResultsPath() { return programFolder() + "search.dat"; }

namespace {
constexpr const char* SearchWriteFailure = "The Search Results could not be Saved to";
}  // namespace

bool clearSearchResults()
{
    const std::string path = searchResultsPath();
    return reportWrite(nullptr, SearchWriteFailure, path, replaceFile(path, nullptr, 0), WriteReport::OncePerFile);
}

bool appendSearchResult(const PoolRecord& record)
{
    const std::string path = searchResultsPath();
    return reportWrite(nullptr, SearchWriteFailure, path, appendToFile(path, &record, sizeof record, sizeof record),
                       WriteReport::OncePerFile);
}

std::vector<PoolRecord> readSearchResults()
{
    std::vector<PoolRecord> records;
    std::FILE* file = openRegularFile(searchResultsPath().c_str());
    if (!file)
        return records;
    PoolRecord record;
    // fread counts whole records only, so a partial one at the end gives 0 and ends the loop.
    while (std::fread(&record, sizeof record, 1, file) == 1)
        records.push_back(record);
    std::fclose(file);
    return records;
}
