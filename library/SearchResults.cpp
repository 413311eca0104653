#include "library/SearchResults.h"

#include "engine/ProgramFolder.h"
#include "engine/RegularFile.h"

#include <cstdio>

std::string searchResultsPath() { return ProgramFolder() + "search.dat"; }

bool clearSearchResults()
{
    std::FILE* file = std::fopen(searchResultsPath().c_str(), "wb+");
    if (!file)
        return false;
    return std::fclose(file) == 0;
}

bool appendSearchResult(const PoolRecord& record)
{
    std::FILE* file = std::fopen(searchResultsPath().c_str(), "ab");
    if (!file)
        return false;
    const bool written = std::fwrite(&record, sizeof record, 1, file) == 1;
    return std::fclose(file) == 0 && written;
}

std::vector<PoolRecord> readSearchResults()
{
    std::vector<PoolRecord> records;
    std::FILE* file = openRegularFile(searchResultsPath().c_str());
    if (!file)
        return records;
    PoolRecord record;
    while (std::fread(&record, sizeof record, 1, file) == 1)
        records.push_back(record);
    std::fclose(file);
    return records;
}
