#pragma once
// exportWorker: writes the export source (a deck's selection or a recording) to one WAV,
// MP3 or WMA file in chunks on the user-interface thread, pumping the window messages
// between chunks so that Stop is heard. An export that is stopped leaves a complete file.
// The file is written as "<name> (unfinished).<ext>" and renamed once complete, so an
// older file of the same name survives a failure; a failed write removes the unfinished
// file and is told (never a message of success). A WAV being written is valid at every
// chunk, so even a killed export leaves a loadable file.
#include <cstdint>
#include <string>

class QWidget;

// The run state of the one export that may run at a time; both flags are cleared however
// an export ends.
struct ExportRunState {
    bool busy = false;
    bool abortRequested = false;
    uint32_t chunk = 0;        // chunks handled so far by the running export
    int64_t sampleTime = 0;    // WMA: the time the next chunk is written at, 100 ns units
};
inline ExportRunState ExportRun;

// The sample time step of one 32768-byte WMA chunk of 16-bit stereo at 44100 Hz.
inline constexpr int64_t WmaChunkTime = 1857596;
inline constexpr uint32_t WavChunkBytes = 65536;
inline constexpr uint32_t WmaChunkBytes = 32768;
// Sources shorter than this export nothing.
inline constexpr uint32_t MinExportBytes = 65536;

// What a running export needs from the dialog it runs in.
class ExportHost {
public:
    virtual ~ExportHost() = default;
    // The Name box, at most 1023 characters.
    virtual std::string exportName() = 0;
    virtual void focusName() = 0;
    // The dialog's exporting state: status " Exporting Audio ...", "Stop", controls disabled;
    // and back again.
    virtual void enterExporting() = 0;
    virtual void leaveExporting() = 0;
    virtual void showProgress(int percent) = 0;
    // Owner of the messages.
    virtual QWidget* messageOwner() = 0;
};

// One export of the source described by the settings' export block, in `format`
// (0 WAV, 1 MP3, 2 WMA), to export folder + name + extension. Returns at once when an
// export is already running.
void exportWorker(uint32_t format, ExportHost& host);

// The message of an export whose file could not be written: the file, the reason, and
// that the unfinished file is gone.
std::string exportFailureText(const std::string& path, int error);

// One pass of the message pump with the idle work (the shell's pumpAndIdle when bound).
void exportPump();
