#pragma once
// search.dat in programFolder(): the results of the last media search, one PoolRecord per
// listed file in the order found (tempo 0.0, tempo-known 0). The count is the file size /
// 1812; a trailing partial record is ignored. Emptied when a search starts, grown by one
// record per result, read when the search window opens. Main thread.
#include "library/MediaPool.h"

#include <string>
#include <vector>

std::string searchResultsPath();

// Empties search.dat; false when it cannot be written (told once, as for every failure of
// this file).
bool clearSearchResults();

// Appends one record after the last whole one; false when it cannot be written.
bool appendSearchResult(const PoolRecord& record);

// Every whole record of search.dat (none when it is missing or unreadable).
std::vector<PoolRecord> readSearchResults();
