// BPM AutoScan: one step per tick of the scan timer, never more than a few slices of audio.
#include "library/AutoScan.h"

#include "engine/AudioFileTypes.h"
#include "engine/MediaRuntime.h"
#include "engine/PathText.h"
#include "engine/PcmConvert.h"
#include "engine/TempoBinding.h"
#include "engine/WavFile.h"
#include "library/Import.h"
#include "library/MediaPool.h"
#include "library/Playlist.h"
#include "ui/Settings.h"

#include <QGuiApplication>

#include <cstring>
#include <vector>

namespace {

// The analysis of the file being scanned; empty between files.
struct ScanRun {
    // Non-null means a file is in progress; autoScanStep opens a new one only when this is null.
    void* detector = nullptr;
    // A run reads from either wav or media, and slice picks the branch by testing wav.
    WavReaderPtr wav;
    MediaReaderPtr media;
    WavFormat mediaFormat{};
    ResamplerState resampler{};
    // Counts WAV data only; it stays 0 for a file read through the media runtime.
    uint32_t bytesRead = 0;
    uint32_t slices = 0;
    // closeRun leaves this alone, so the last tempo can still be reported between files.
    double lastTempo = 0.0;
};
ScanRun run;

// 44100 samples of 2 bytes make the 88200 bytes per second.
constexpr WavFormat MonoTarget{WavFormatPcm, 1, 44100, 88200, 2, 16, 0};

// Also called when beginFile gave up halfway and when a stop request finds nothing open, so any
// part of the run may be empty here.
void closeRun()
{
    closeWav(run.wav);
    run.media.reset();
    if (run.detector && TempoLibrary.bound)
        TempoLibrary.BPM_Destroy(run.detector);
    run.detector = nullptr;
    run.bytesRead = 0;
    run.slices = 0;
}

// Wraps at the end: with three entries 0, 1, 2 is followed by 0. An empty list gives 0.
uint32_t nextPosition(uint32_t i) { return i + 1 >= ThePlaylist.count ? 0 : i + 1; }

double readTempo()
{
    // Slow analysis feeds the audio at speed 0.8, so a track of 120 is measured as 96, and 96 *
    // 1.25 gives 120 again. The factor here and the speed in feed must stay reciprocal.
    double tempo = TempoLibrary.BPM_getParameter(run.detector, 0);
    if (Settings.slowTempoAnalysis)
        tempo *= 1.25;
    run.lastTempo = tempo;
    return tempo;
}

void feed(const uint8_t* bytes, size_t length, const WavFormat& format)
{
    const double speed = Settings.slowTempoAnalysis ? 0.8 : 1.0;
    // The resampler state lives in the run, so the conversion carries on from one slice to the
    // next.
    const PcmBytes mono = convertAudio({bytes, length}, format, MonoTarget, speed, speed, run.resampler);
    const size_t samples = mono.size() / 2;
    for (size_t s = 0; s < samples; ++s) {
        int16_t v;
        std::memcpy(&v, &mono[s * 2], 2);
        TempoLibrary.BPM_AddSample(run.detector, float(v));
    }
}

// Opens the entry's file and a new detector; false when the file cannot be opened.
bool beginFile(const PlaylistEntry& e)
{
    // The state left by the previous file must not run into this one.
    run.resampler = ResamplerState{};
    run.detector = TempoLibrary.BPM_Create();
    if (!run.detector)
        return false;
    TempoLibrary.BPM_setFFTParameter(run.detector, 1, 16.0);
    if (audioRouteOf(e.path) == AudioRoute::MediaRuntime) {
        run.media = openMediaReader(e.path);
        // The detector already exists at this point; a false return relies on the caller to run
        // closeRun.
        if (!run.media)
            return false;
        run.mediaFormat = mediaOutputFormat(*run.media);
    } else {
        run.wav = openWav(e.path);
        if (!run.wav)
            return false;
    }
    return true;
}

void finishFile(uint32_t i)
{
    PlaylistEntry& e = ThePlaylist.entries[i];
    // The tempo must be read before closeRun destroys the detector, and the entry filled in before
    // it is passed to the pool. bpmKnown makes the walk skip this entry from now on.
    const double tempo = readTempo();
    e.detectedBpm = tempo;
    e.bpm = tempo;
    e.bpmKnown = 1;
    updatePoolFromEntry(e);
    closeRun();
    e.scanning = 0;
    AutoScanPosition = nextPosition(i);
    redrawPlaylist();
}

// One slice; false when the file has nothing more.
bool slice(PlaylistEntry& e)
{
    if (run.wav) {
        const uint32_t left = run.wav->dataBytes - run.bytesRead;
        if (left == 0)
            return false;
        std::vector<uint8_t> chunk(std::min(left, AutoScanSliceBytes));
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), run.wav->file);
        // The file may end before the length its header gives; that finishes the scan too.
        if (got == 0)
            return false;
        feed(chunk.data(), got, run.wav->format);
        // Taken before the count grows, so the display shows where this slice began: 0 for the
        // first.
        e.scanProgress = percentOf(run.bytesRead, run.wav->dataBytes);
        run.bytesRead += uint32_t(got);
        if (++run.slices % 25 == 0) {
            // A preview only: bpmKnown stays unset, so the scan goes on.
            e.bpm = readTempo();
            redrawPlaylist();
        }
        return true;
    }
    MediaSample sample;
    if (!nextMediaSample(*run.media, sample))
        return false;
    feed(sample.bytes, sample.length, run.mediaFormat);
    e.scanProgress = percentOf(double(sample.time), double(e.duration));
    if (++run.slices % 100 == 0) {
        e.bpm = readTempo();
        redrawPlaylist();
    }
    return true;
}

// Makes the walk turn to this entry, but only if it is present and its tempo is unknown; otherwise
// the file in progress is left undisturbed.
void raiseStopAt(int entry)
{
    if (entry < 0 || entry >= PlaylistSlots)
        return;
    const PlaylistEntry& e = ThePlaylist.entries[entry];
    if (e.present == 1 && e.bpmKnown != 1) {
        AutoScanStopRequest = true;
        AutoScanPosition = uint32_t(entry);
    }
}

}  // namespace

void restartAutoScanWalk()
{
    AutoScanStopRequest = true;
    // The stop branch of autoScanStep keeps the position, so the walk resumes from here.
    AutoScanPosition = 0;
}

void autoScanStep()
{
    if (ImportBusy)
        return;
    // A stop takes a whole step of its own; scanning resumes at AutoScanPosition on the next one.
    // All slots are cleared, not just the counted ones.
    if (AutoScanStopRequest) {
        AutoScanStopRequest = false;
        closeRun();
        for (PlaylistEntry& e : ThePlaylist.entries) {
            e.scanning = 0;
            e.scanProgress = 0;
        }
        redrawPlaylist();
        return;
    }
    uint32_t i = AutoScanPosition;
    // A list that shrank under the walk (an undo) would otherwise park it past the end.
    if (i >= ThePlaylist.count && ThePlaylist.count > 0)
        i = AutoScanPosition = 0;
    if (i >= uint32_t(PlaylistSlots) || ThePlaylist.entries[i].present != 1)
        return;
    PlaylistEntry& e = ThePlaylist.entries[i];
    // Known entries are passed one per step.
    if (e.bpmKnown == 1) {
        AutoScanPosition = nextPosition(i);
        return;
    }
    if (!run.detector) {
        if (!TempoLibrary.bound)
            return;  // without the tempo library every unknown tempo stays unknown
        // The tempo stays unknown, so the file is tried again when the walk comes round.
        if (!beginFile(e)) {
            closeRun();
            AutoScanPosition = nextPosition(i);
            e.scanning = 0;
            return;
        }
        e.scanning = 1;
        e.scanProgress = 0;
    }
    // While the left button is held, a single slice per step keeps the window responsive.
    const bool userBusy = QGuiApplication::mouseButtons() & Qt::LeftButton;
    const uint32_t k = userBusy ? 1 : Settings.autoScanSpeed;
    for (uint32_t n = 0; n < k; ++n)
        if (!slice(e)) {
            finishFile(i);
            return;
        }
}

void autoScanFast(int currentEntry)
{
    Settings.autoScanSpeed = 10;
    Settings.autoScanEnabled = 1;
    raiseStopAt(currentEntry);
}

void autoScanSlow(int currentEntry)
{
    Settings.autoScanSpeed = 1;
    Settings.autoScanEnabled = 1;
    raiseStopAt(currentEntry);
}

void autoScanOff()
{
    Settings.autoScanEnabled = 0;
    // The open file is closed by the next autoScanStep that runs outside an import.
    AutoScanStopRequest = true;
}

AutoScanProgress autoScanProgress()
{
    return {run.detector != nullptr, run.bytesRead, run.slices, run.lastTempo};
}
