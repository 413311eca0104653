#pragma once
// Ripping audio-CD tracks into files: one track at a time, sector by sector, ten sectors
// gathered and handed to the track's output.
#include "engine/FileWrites.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CdTrackOutput;
struct SettingsRecord;
class QWidget;

constexpr int CdRipBufferSectors = 10;

// The progress of a rip: -1 at the start, then 0..100. Returns 1 to stop the rip.
using CdRipProgress = std::function<int(int percent)>;

// Rips track `track` of the device into `output` at `path`. A track number outside the
// disc's tracks rips track 1. Returns when the track is done, stopped or unreadable; the
// output's file is always finished once it was prepared. The file is written as
// unfinishedPath(path) and renamed to path once complete (also when stopped: what was read
// is a complete file). 0, or the errno value of a failed write, after which the unfinished
// file is removed.
WriteError ripCdTrack(int device, int track, const std::string& path, CdTrackOutput& output,
                      const CdRipProgress& progress);

// The message of a track whose file could not be written.
std::string cdImportFailureText(const std::string& path, WriteError error);

// folder + "CD_TRACK_" + nn + "_" + yyyyMMdd + hhmmss (12-hour hours) + extension, the
// stamp taken from the local time `when`.
std::string cdTrackPath(const std::string& folder, int track, uint32_t formatIndex,
                        std::time_t when);

// The state of an import run.
struct CdImportRun {
    bool running = false;
    bool abortRequested = false;
    uint64_t progressCalls = 0;  // counts up for the whole program run
    bool trackListFilled = false;
    char statusCopy[1024] = {};
    char outputPath[1024] = {};
};
inline CdImportRun CdImport{};

// Imports the rows (0-based; row i is track i + 1) of the device one after the other into
// the export folder of `settings` in the format `formatIndex`, while no abort is
// requested. beforeTrack runs as a track starts, afterTrack once it is done. An import
// that finds one running returns false at once. A track that cannot be written is told
// (cdImportFailureText) and ends the import. Clears the running and abort flags at the
// end; true when the run was neither stopped nor failed.
bool runCdImport(int device, const std::vector<int>& rows, uint32_t formatIndex,
                 const SettingsRecord& settings, QWidget* owner,
                 const std::function<void(int row)>& beforeTrack,
                 const std::function<void(int row)>& afterTrack, const CdRipProgress& progress);
