/*
 * Copies audio from a deck's memory or a recording's file into a new WAV, MP3 or WMA file.
 * exportWorker() opens an ExportSource, picks the ExportOutput for the format and takes it through
 * prepare(), one write() per chunk and finish(), after which completeOutput() gives the file its
 * final name. ExportRun is shared with the user interface: a handler that runs inside exportPump()
 * can set abortRequested, and the loop sees it before the next chunk. RunGuard resets that state
 * on every return once the run has begun.
 */
#include "export/ExportWorker.h"

#include "engine/Deck.h"
#include "engine/MediaRuntime.h"
#include "engine/Mp3Encoder.h"
#include "engine/Mp3FileWriter.h"
#include "engine/PcmConvert.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "engine/WavWriter.h"
#include "ui/ExportFormats.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UserDialogs.h"
#include "ui/WriteFailures.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Where the source bytes are: in a deck's PCM (a selection) or in a recording's file.
struct ExportSource {
    const Deck* deck = nullptr;
    const uint8_t* memory = nullptr;  // the selection's first byte
    const int16_t* deckPcm = nullptr; // the deck buffer the selection lies in
    WavReaderPtr recording;
    WavFormat format = EngineFormat;
    uint64_t length = 0;

    // False once the deck lost the buffer the selection was read from (a new track was
    // loaded from the nested message pump); the export then ends with what it has.
    bool stillThere() const
    {
        // With no deck the source is a recording and the test passes at once. For a selection the
        // buffer address is compared with the one taken at the start, since a new track can set
        // hasAudio again with other memory behind it.
        return !deck || (deck->hasAudio.load() && deck->pcm.load() == deckPcm);
    }

    // The chunk at pos: in place for a selection, read into `block` for a recording.
    const uint8_t* chunk(uint64_t pos, uint32_t bytes, std::vector<int16_t>& block) const
    {
        if (memory)
            return memory + pos;
        // Filled with zeros for each chunk, so a failed seek or a short read gives silence instead
        // of the previous chunk's samples. The extra element covers an odd count: 5 bytes get 3
        // samples, which is 6 bytes. The returned pointer holds until the next call with the same
        // block.
        block.assign(bytes / 2 + 1, 0);
        std::FILE* file = recording->file;
        if (std::fseek(file, long(recording->dataOffset + pos), SEEK_SET) == 0)
            (void)std::fread(block.data(), 1, bytes, file);
        return reinterpret_cast<const uint8_t*>(block.data());
    }
};

bool openSource(ExportSource& source)
{
    if (Settings.exportSelectionMode) {
        // The mask keeps the index at 0 or 1 whatever the setting holds.
        const Deck& deck = decks[Settings.exportSourceDeck & 1];
        const int16_t* pcm = deck.pcm.acquire();
        if (!deck.hasAudio.load() || !pcm)
            return false;
        const double loopStart = std::max(0.0, deck.loopStart.load());
        // An end before the start gives length 0, which exportWorker() then refuses as too short.
        const double loopLength = std::max(0.0, deck.loopEnd.load() - deck.loopStart.load());
        // Both values are cut to a multiple of 4 bytes, one 16-bit stereo frame, so that left and
        // right are not swapped or split: a start of 1003.7 becomes 1000.
        uint64_t start = uint64_t(loopStart) & ~uint64_t(3);
        uint64_t length = uint64_t(loopLength) & ~uint64_t(3);
        // A selection is never read beyond the deck's buffer.
        const uint64_t held = deck.pcmBytes.load();
        // The start is limited first, because held - start is unsigned and would wrap if the start
        // lay beyond the buffer. With 1000 bytes held and a start of 1200, the start becomes 1000
        // and the length 0.
        start = std::min(start, held);
        length = std::min(length, held - start);
        source.deck = &deck;
        source.deckPcm = pcm;
        source.memory = reinterpret_cast<const uint8_t*>(pcm) + start;
        source.length = length;
        source.format = EngineFormat;
        return true;
    }
    source.recording = openWav(Settings.exportSourcePath);
    if (!source.recording)
        return false;
    source.format = source.recording->format;
    source.length = source.recording->dataBytes;
    return true;
}

// One kind of output file. write() is false from the first failed write on; finish()
// gives 0 or the errno value of that failure.
class ExportOutput {
public:
    virtual ~ExportOutput() = default;
    // Called once, before the first chunkBytes() or write(); 0 means the file is open.
    virtual WriteError prepare(const std::string& path) = 0;
    virtual uint32_t chunkBytes() const = 0;
    // Decides at which chunks the progress is shown, and with it how often messages are pumped and
    // Stop can be noticed.
    virtual bool progressStep(uint32_t chunk) const = 0;
    virtual bool write(const uint8_t* bytes, uint32_t length) = 0;
    virtual WriteError finish() = 0;
};

class WavExportOutput : public ExportOutput {
public:
    explicit WavExportOutput(const WavFormat& in) : in_(in)
    {
        const ExportValues v = exportValues(Settings);
        out_.formatTag = WavFormatPcm;
        out_.channels = v.wavChannels;
        out_.samplesPerSec = v.wavRate;
        out_.bitsPerSample = v.wavBits;
        // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 frames a second the average
        // is 176400 bytes a second.
        out_.blockAlign = uint16_t(v.wavChannels * v.wavBits / 8);
        out_.avgBytesPerSec = v.wavRate * out_.blockAlign;
    }
    WriteError prepare(const std::string& path) override
    {
        return wav_.open(path, out_.samplesPerSec, out_.bitsPerSample, out_.channels);
    }
    uint32_t chunkBytes() const override { return WavChunkBytes; }
    bool progressStep(uint32_t) const override { return true; }
    bool write(const uint8_t* bytes, uint32_t length) override
    {
        // state_ is a member because the same resampler state has to go through all chunks of one
        // export; a fresh one for each chunk would break the continuity at the joins.
        const PcmBytes converted = convertAudio({bytes, length}, in_, out_, 1.0, 1.0, state_);
        return wav_.append(converted.data(), converted.size());
    }
    WriteError finish() override { return wav_.finish(); }

private:
    WavFormat in_;
    WavFormat out_{};
    ResamplerState state_{};
    WavWriter wav_;
};

class Mp3ExportOutput : public ExportOutput {
public:
    // The library is borrowed: RunGuard unloads it, so this object has to be gone by then.
    explicit Mp3ExportOutput(Mp3EncoderLibrary* library) : library_(library) {}
    WriteError prepare(const std::string& path) override
    {
        // Cleared so that a failure is not blamed on an older error; if opening fails without
        // setting errno, EIO stands in, since 0 would mean success.
        errno = 0;
        if (mp3_.open(library_, path, mp3ExportConfig(Settings)))
            return 0;
        return errno ? errno : EIO;
    }
    // Two bytes for each 16-bit sample: 2304 samples make a chunk of 4608 bytes.
    uint32_t chunkBytes() const override { return 2 * mp3_.chunkSamples(); }
    bool progressStep(uint32_t chunk) const override { return chunk % 10 == 0; }
    bool write(const uint8_t* bytes, uint32_t length) override
    {
        return mp3_.encode(reinterpret_cast<const int16_t*>(bytes), length / 2);
    }
    WriteError finish() override { return mp3_.finish(); }

private:
    Mp3EncoderLibrary* library_;
    Mp3FileWriter mp3_;
};

class WmaExportOutput : public ExportOutput {
public:
    WriteError prepare(const std::string& path) override
    {
        const uint32_t value = exportValues(Settings).wmaKbps;
        errno = 0;
        writer_ = beginWmaWriting(path.c_str(), value == 32 ? WmaProfile::Stereo64 : WmaProfile::Stereo128);
        ExportRun.sampleTime = 0;
        return writer_ ? 0 : errno ? errno : EIO;
    }
    uint32_t chunkBytes() const override { return WmaChunkBytes; }
    bool progressStep(uint32_t chunk) const override { return chunk % 3 == 0; }
    bool write(const uint8_t* bytes, uint32_t length) override
    {
        const bool written = writeWmaSample(*writer_, ExportRun.sampleTime, bytes, length);
        // The step is fixed, even for a shorter last chunk, which does no harm as no sample
        // follows it.
        ExportRun.sampleTime += WmaChunkTime;
        // The first failure is kept, so later ones cannot hide the real cause.
        if (!written && error_ == 0)
            error_ = wmaWriteError(*writer_) ? wmaWriteError(*writer_) : EIO;
        return written;
    }
    WriteError finish() override
    {
        int error = 0;
        // The writer is ended even after a failed write, but its own error counts only if none was
        // recorded before.
        if (!endWmaWriting(writer_, &error) && error_ == 0)
            error_ = error ? error : EIO;
        return error_;
    }

private:
    WmaWriterPtr writer_;
    WriteError error_ = 0;
};

// Any other format value gives WAV, matching the last branch that chooses the output in
// exportWorker().
const char* extensionOf(uint32_t format)
{
    return format == ExportMp3 ? ".mp3" : format == ExportWma ? ".wma" : ".wav";
}

// Clears both flags and unloads the encoder on every way out.
struct RunGuard {
    Mp3EncoderLibrary* library = nullptr;
    ~RunGuard()
    {
        unloadMp3Encoder(library);
        ExportRun.busy = false;
        ExportRun.abortRequested = false;
    }
};

}  // namespace

std::string exportFailureText(const std::string& path, WriteError error)
{
    // The path is the final name the user asked for, not the unfinished one that was written.
    return writeFailureText("The Audio could not be Exported to", path, error) +
           "\n\nThe unfinished file has been removed.";
}

void exportPump()
{
    if (shellServices.pumpMessages) {
        shellServices.pumpMessages();
        return;
    }
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions waiting when called from a loop like this one, so
    // they are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void exportWorker(uint32_t format, ExportHost& host)
{
    // A click handled inside exportPump() can lead back here while the outer call is still in its
    // loop.
    if (ExportRun.busy)
        return;
    ExportRun.busy = true;
    ExportRun.abortRequested = false;
    ExportRun.chunk = 0;
    ExportRun.sampleTime = 0;
    // Declared before the output, so it is destroyed after it and the encoder outlives its user.
    // It also keeps busy set while the closing messages are open.
    RunGuard guard;

    if (format == ExportMp3) {
        guard.library = loadMp3Encoder();
        if (!guard.library) {
            showMessage(host.messageOwner(), Mp3LibraryMissingText, " Error");
            return;
        }
    }

    ExportSource source;
    if (!openSource(source) || source.length < MinExportBytes)
        return;

    const std::string name = host.exportName().substr(0, 1023);
    if (!isValidName(name.c_str())) {
        showMessage(host.messageOwner(),
                    "Invalid Name!\n\nPlease Enter a Name containing\nAlphanumeric Characters", "Invalid Name");
        host.focusName();
        return;
    }

    // Nothing is put between folder and name, so the folder setting has to end with its own
    // separator.
    const std::string path = std::string(Settings.exportFolder) + name + extensionOf(format);
    if (path.size() > 1024)
        return;
    // Written under the unfinished name and renamed once complete: an older file of the
    // same name stays whole until then.
    const std::string unfinished = unfinishedPath(path);
    // Both callers destroy the output first, because Windows does not normally delete a file that
    // is still open.
    auto fail = [&](WriteError error) {
        std::remove(unfinished.c_str());
        showMessage(host.messageOwner(), exportFailureText(path, error).c_str(), WriteFailureTitle);
    };

    std::unique_ptr<ExportOutput> output;
    if (format == ExportMp3)
        output = std::make_unique<Mp3ExportOutput>(guard.library);
    else if (format == ExportWma)
        output = std::make_unique<WmaExportOutput>();
    else
        output = std::make_unique<WavExportOutput>(source.format);
    // This happens before enterExporting(), so there is no dialog state to undo.
    if (const WriteError error = output->prepare(unfinished)) {
        output.reset();
        fail(error);
        return;
    }

    host.enterExporting();
    std::vector<int16_t> block;
    const uint64_t total = source.length;
    uint64_t pos = 0;
    while (pos < total && !ExportRun.abortRequested) {
        // The chunk count starts at 0, which is a progress step for all three formats, so messages
        // are pumped before anything is written.
        if (output->progressStep(ExportRun.chunk)) {
            host.showProgress(int(std::clamp(double(pos) / double(total) * 100.0, 0.0, 100.0)));
            exportPump();
            // Tested straight after the pump, the point where a load can run, and before the
            // selection's memory is read again.
            if (!source.stillThere())
                break;
        }
        // The last chunk takes what is left: 100000 bytes in chunks of 65536 give 65536 and then
        // 34464.
        const uint32_t bytes = uint32_t(std::min<uint64_t>(output->chunkBytes(), total - pos));
        // The reason is not needed here; finish() returns it below.
        if (!output->write(source.chunk(pos, bytes, block), bytes))
            break;
        pos += bytes;
        ++ExportRun.chunk;
    }
    // A position short of the total also covers a lost deck buffer, which ends the export without
    // Stop.
    const bool aborted = ExportRun.abortRequested || pos < total;
    host.leaveExporting();

    // Runs after an abort too, since it completes the shortened file. The output is then destroyed
    // so that the file is closed before it is renamed.
    WriteError error = output->finish();
    output.reset();
    closeWav(source.recording);
    if (error == 0)
        error = completeOutput(unfinished, path);
    if (error != 0) {
        host.showProgress(0);
        fail(error);
        return;
    }

    host.showProgress(100);
    if (aborted)
        showMessage(host.messageOwner(), "Export Aborted Successfully", " Abort Export");
    else
        showMessage(host.messageOwner(), "Audio has been Exported Successfully", " Export Complete");
    host.showProgress(0);
}
