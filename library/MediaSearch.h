#pragma once
// The " Search For Media" window (template 354): looks for music files under a chosen
// folder whose path, or whose tags, hold a phrase, lists them, keeps them in search.dat
// (SearchResults.h) and adds chosen results to the play list through importFile.
//
// The walk runs on the main thread inside the Search button's click and pumps the window
// messages once per file without waiting (shellServices.pumpPendingMessages, the main
// loop's pumpPendingAndIdle; plain event processing while no pump is installed), so "Stop"
// and the close box keep working. The status line and the list are drawn at most every
// 50 ms meanwhile.
#include <cstddef>

class QWidget;

namespace SearchControl {
inline constexpr int Change = 1000;
inline constexpr int Phrase = 1012;
inline constexpr int Search = 3;  // reads "Stop" while a search runs; the default button
inline constexpr int Mp3 = 1033;
inline constexpr int Wma = 1034;
inline constexpr int Wav = 1035;
inline constexpr int PathText = 1036;
inline constexpr int ResultsFrame = 1037;
inline constexpr int Status = 1038;
inline constexpr int MetaTags = 1039;
inline constexpr int SubFolders = 1040;
inline constexpr int Play = 1031;
inline constexpr int SelectAll = 4;
inline constexpr int Load = 1030;
inline constexpr int Close = 8;
inline constexpr int ListPlace = 1143;  // the place-holder the result list covers
inline constexpr int List = 1144;       // the result list itself

// The "File Types" box of AudioFileTypes[typeIndex]: MP3, WMA and WAV are 1033 to 1035, the
// later types follow from 1041. Only the types this build decodes get a box.
constexpr int typeBox(std::size_t typeIndex)
{
    return typeIndex < 3 ? Mp3 + int(typeIndex) : 1041 + int(typeIndex - 3);
}
}  // namespace SearchControl

// The result list's columns, in order.
enum SearchColumn { SearchNumber, SearchTitle, SearchArtist, SearchType, SearchDuration, SearchGenre, SearchPath };

// Runs the window modally over `owner`; returns when it closes. The start folder and the
// list's sort column and direction are Settings fields (searchFolder, searchSortColumn,
// searchSortAscending).
void openMediaSearch(QWidget* owner);
