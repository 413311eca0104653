#include "export/Maximize.h"

#include "engine/FileWrites.h"
#include "engine/WavFile.h"
#include "export/ExportWorker.h"
#include "ui/ImportProgressWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t BlockBytes = 65536;

void showStatus(const char* text)
{
    if (ImportProgressWindow* window = importProgressWindow())
        window->setFileText(text);
    exportPump();
}

void showShare(uint64_t handled, uint64_t total)
{
    if (ImportProgressWindow* window = importProgressWindow())
        window->setProgress(total ? int(100 * handled / total) : 100);
    exportPump();
}

// Reads the data block by block from its start; `visit` gets each block and its offset in
// the data. A block reaching past the data's end is cut there; the pass stops after the
// first short block.
template <class Visit>
void eachBlock(WavReader& wav, std::vector<int16_t>& block, Visit&& visit)
{
    const uint64_t total = wav.dataBytes;
    uint64_t handled = 0;
    for (;;) {
        const uint32_t want = uint32_t(std::min<uint64_t>(BlockBytes, total - handled));
        std::fseek(wav.file, long(wav.dataOffset + handled), SEEK_SET);
        const size_t got = want ? std::fread(block.data(), 1, want, wav.file) : 0;
        visit(uint32_t(got), handled);
        handled += got;
        showShare(handled, total);
        if (got < BlockBytes)
            break;
    }
}

}  // namespace

bool maximizeAudioFile(QWidget*, const char* path)
{
    if (ImportProgressWindow* window = importProgressWindow()) {
        window->setProgress(0);
        window->setWindowTitle(" Maximize Audio File");
    }
    showStatus(" Scanning Audio File ...");

    // The recording is scaled in place, so it is the one WAV opened for writing.
    WavReaderPtr wav = openWavForUpdate(path);
    if (!wav)
        return false;
    const WavFormat& f = wav->format;
    if (f.formatTag != WavFormatPcm || f.samplesPerSec != 44100 || f.channels != 2 ||
        f.bitsPerSample != 16) {
        closeWav(wav);
        return false;
    }

    std::vector<int16_t> block(BlockBytes / 2);
    // The peak is the largest magnitude of either sign: scaled to the positive peak alone,
    // a deeper negative one would be clipped.
    double peak = 0.0;
    eachBlock(*wav, block, [&](uint32_t bytes, uint64_t) {
        for (uint32_t i = 0; i < bytes / 2; ++i)
            peak = std::max(peak, std::fabs(double(block[i])));
    });

    // Silence has no gain that is finite: the file stays as it is.
    if (peak <= 0.0) {
        closeWav(wav);
        return false;
    }

    showStatus(" Maximizing Audio File ...");
    // The scaled recording is a new version of the whole file (its header and any chunks
    // after the data kept as they are), put in place only once complete: a full disk or a
    // crash halfway leaves the recording as it was.
    FileReplacement replacement(path);
    std::vector<char> bytes(BlockBytes);
    auto copyRange = [&](uint64_t from, uint64_t to) {
        std::fseek(wav->file, long(from), SEEK_SET);
        while (from < to) {
            const size_t got = std::fread(bytes.data(), 1, size_t(std::min<uint64_t>(bytes.size(), to - from)), wav->file);
            if (got == 0 || !replacement.write(bytes.data(), got))
                return;
            from += got;
        }
    };
    copyRange(0, wav->dataOffset);
    const double gain = 32767.0 / peak;
    eachBlock(*wav, block, [&](uint32_t got, uint64_t) {
        const uint32_t samples = got / 2;
        for (uint32_t i = 0; i < samples; ++i)
            block[i] = int16_t(std::clamp(double(block[i]) * gain, -32766.0, 32766.0));
        replacement.write(block.data(), got);
    });
    std::fseek(wav->file, 0, SEEK_END);
    copyRange(uint64_t(wav->dataOffset) + wav->dataBytes, uint64_t(std::ftell(wav->file)));
    closeWav(wav);
    return replacement.error() == 0 && replacement.commit() == 0;
}
