/*
 * Rips CD tracks to files. runCdImport walks the chosen rows, naming a file and making an output
 * for each; ripCdTrack finds the track's bounds in the table of contents, drives the output
 * through prepare, write and finish, and renames the result. The read loop shares the global
 * ReadMethod, and the import flags live in CdImport, where other code can request an abort.
 */
#include "cd/CdRip.h"

#include <cstdio>
#include <cstring>

#include "cd/CdDrive.h"
#include "cd/CdTrackOutput.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"
#include "ui/WriteFailures.h"

namespace {

// Reads the track sector by sector into the output; false when the output failed.
bool readTrackInto(int device, uint32_t first, uint32_t end, uint32_t origin, CdTrackOutput& output,
                   const CdRipProgress& progress)
{
    const uint32_t total = end > first ? end - first : 0;
    uint8_t buffer[CdRipBufferSectors * CdSectorBytes] = {};
    uint32_t k = 0;
    bool readOne = false;
    for (uint32_t s = first; s < end; ++s) {
        // ReadMethod starts at 0 for each track and stays at the first value that works. Values 0
        // to 8 are tried on the first sector; when the ninth fails the track ends with nothing
        // gathered.
        while (cdReadSectors(device, s - origin, 1, buffer + k * CdSectorBytes) != ScsiStatus::Completed) {
            // A read that fails once the track is under way ends the track; on its first
            // sector the next read command is tried, up to the last one.
            if (readOne || ++ReadMethod >= 9) {
                const bool written = output.write(buffer, k);
                progress(100);
                return written;
            }
        }
        readOne = true;
        // A track of 25 sectors is written as 10, 10 and, after the loop, 5.
        if (++k == CdRipBufferSectors) {
            if (!output.write(buffer, k))
                return false;
            k = 0;
            std::memset(buffer, 0, sizeof buffer);
        }
        // The 64-bit product cannot overflow. Inside the loop the figure stays below 100, which is
        // reported only after the last sector.
        if (progress(int(100ull * (s - first) / total)) == 1)
            return true;
    }
    const bool written = output.write(buffer, k);
    progress(100);
    return written;
}

}  // namespace

WriteError ripCdTrack(int device, int track, const std::string& path, CdTrackOutput& output,
                      const CdRipProgress& progress)
{
    ReadMethod = 0;
    progress(-1);
    if (device < 0 || device >= CdDevices.count)
        return 0;
    const CdToc& toc = CdTocs[device];
    if (track < cdTocFirstTrack(toc) || track > cdTocLastTrack(toc))
        track = 1;
    const uint32_t first = cdTocStart(toc, track);
    const uint32_t end = cdTocStart(toc, track + 1);
    // Read addresses count from track 1's start: with track 1 at 150, a track starting at 20150 is
    // read from 20000.
    const uint32_t origin = cdTocStart(toc, 1);

    // The track is written under its unfinished name and renamed once it is complete.
    const std::string unfinished = unfinishedPath(path);
    // 0 here means there is no write error to report, not that a file exists.
    if (!output.prepare(unfinished))
        return 0;
    cdStartUnit(device);
    cdTestUnitReady(device);
    // The result can be ignored because finish returns the first failed write.
    readTrackInto(device, first, end, origin, output, progress);
    WriteError error = output.finish();
    if (error == 0)
        error = completeOutput(unfinished, path);
    // This also covers a failed rename, so no unfinished file stays behind.
    if (error != 0)
        std::remove(unfinished.c_str());
    return error;
}

std::string cdImportFailureText(const std::string& path, WriteError error)
{
    return writeFailureText("The CD Track could not be Imported to", path, error) +
           "\n\nThe unfinished file has been removed.";
}

std::string cdTrackPath(const std::string& folder, int track, uint32_t formatIndex,
                        std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // Hours 0 and 12 both become 12, and 13 becomes 1.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char name[64];
    std::snprintf(name, sizeof name, "CD_TRACK_%02d_%04d%02d%02d%02d%02d%02d%s", track,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, hour12, local.tm_min,
                  local.tm_sec, cdTrackExtension(formatIndex));
    std::string path = folder + name;
    // 1023 characters plus the terminator just fill CdImport.outputPath.
    if (path.size() > 1023)
        path.resize(1023);
    return path;
}

bool runCdImport(int device, const std::vector<int>& rows, uint32_t formatIndex,
                 const SettingsRecord& settings, QWidget* owner,
                 const std::function<void(int row)>& beforeTrack,
                 const std::function<void(int row)>& afterTrack, const CdRipProgress& progress)
{
    if (CdImport.running)
        return false;
    CdImport.running = true;
    bool failed = false;
    for (int row : rows) {
        if (CdImport.abortRequested)
            break;
        beforeTrack(row);
        const std::string path =
            cdTrackPath(settings.exportFolder, row + 1, formatIndex, std::time(nullptr));
        std::snprintf(CdImport.outputPath, sizeof CdImport.outputPath, "%s", path.c_str());
        // Each track gets a fresh output: the MP3 library is loaded and unloaded per track.
        WriteError error = 0;
        // A format without an output leaves error at 0, so the row is passed over and afterTrack
        // still runs.
        if (auto output = makeCdTrackOutput(formatIndex, settings, owner))
            error = ripCdTrack(device, row + 1, path, *output, progress);
        afterTrack(row);
        if (error != 0) {
            // A full disk fails every later track too: the import ends here.
            failed = true;
            showMessage(owner, cdImportFailureText(path, error).c_str(), WriteFailureTitle);
            break;
        }
    }
    // Must be worked out before the abort flag is cleared below.
    const bool completed = !CdImport.abortRequested && !failed;
    CdImport.running = false;
    CdImport.abortRequested = false;
    return completed;
}
