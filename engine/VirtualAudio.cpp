/*
 * Plays the part of a sound card in software. A VirtualStream adds itself to openStreams when
 * built, and from then on its own clock thread or advanceVirtualAudio() calls tick(), which moves
 * one buffer between the client and a capture file or a loaded source. streamsLock guards the list
 * and captureLock guards capturedPath. Manual mode has to be set before a stream is opened,
 * because the constructor decides whether a clock starts, whereas devicesGone is read again at
 * every tick.
 */
#include "engine/VirtualAudio.h"

#include "engine/AudioBackend.h"
#include "engine/PcmConvert.h"
#include "engine/RealTime.h"
#include "engine/WavFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::atomic<bool> manualMode{false};
// The test seam for a device that vanishes: streams fail and devices refuse to open.
std::atomic<bool> devicesGone{false};

class VirtualStream;

// The open streams, for manual advancing.
EngineLock streamsLock;
// Non-owning pointers in opening order: a stream adds itself in its constructor and takes itself
// out in its destructor, both under streamsLock.
std::vector<VirtualStream*> openStreams;

// The master capture: created once per run and path, appended across reopenings.
EngineLock captureLock;
// Set only after createWav succeeds, so a failed creation is tried again at the next open.
std::string capturedPath;

std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::vector<int16_t> loadAuxSource(const std::string& path)
{
    WavReaderPtr reader = openWav(path.c_str());
    if (!reader)
        return {};
    std::vector<uint8_t> bytes(reader->dataBytes);
    // openWav leaves the file at the first sample byte, so reading starts there; the resize drops
    // whatever a short read did not deliver.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), reader->file));
    ResamplerState state;
    const WavFormat out{WavFormatPcm, 2, 44100, 176400, 4, 16, 0};
    PcmBytes pcm = convertAudio(bytes, reader->format, out, 1.0, 1.0, state);
    std::vector<int16_t> samples(pcm.size() / 2);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!samples.empty())
        std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

namespace {

class VirtualStream final : public AudioStream {
public:
    VirtualStream(const AudioStreamShape& shape, AudioOutputClient* output, AudioInputClient* input)
        : rate_(shape.sampleRate), frames_(shape.framesPerCallback), output_(output), input_(input),
          buffer_(std::size_t(frames_) * 2)
    {
        if (shape.role == AudioStreamRole::Master)
            openCapture();
        if (shape.role == AudioStreamRole::AuxIn) {
            std::string source = environment("MIXORA_AUX_IN");
            if (!source.empty())
                auxSource_ = loadAuxSource(source);
        }
        {
            std::lock_guard<EngineLock> hold(streamsLock);
            openStreams.push_back(this);
        }
        // Started last, because tick() uses the capture and the aux source without a lock.
        if (!manualMode.load())
            clock_ = std::thread([this] { run(); });
    }

    ~VirtualStream() override
    {
        // The order matters: the join ends the clock's ticks, leaving the list (under the lock)
        // ends the manual ones, and only then can the capture be closed. The join may wait for the
        // clock's current sleep to end.
        stop_.store(true);
        if (clock_.joinable())
            clock_.join();
        {
            std::lock_guard<EngineLock> hold(streamsLock);
            openStreams.erase(std::find(openStreams.begin(), openStreams.end(), this));
        }
        closeCapture();
    }

    bool failed() const override { return devicesGone.load(); }
    std::string failure() const override { return failed() ? "the virtual device is gone" : ""; }
    uint64_t underruns() const override { return underruns_.load(); }
    double deviceLatency() const override { return double(frames_) / rate_; }
    uint32_t deviceRate() const override { return rate_; }

    // One callback: the output pulls a buffer (and the capture keeps it), or the input
    // pushes the next piece of its source. A device that is gone calls back no more.
    // The program's side of the callback runs real-time; the capture file stands for the
    // sound card and is written outside it.
    void tick()
    {
        // The clock thread keeps looping meanwhile, so callbacks resume if the devices come back.
        if (devicesGone.load())
            return;
        if (output_) {
            {
                RealTimeScope realTime;
                output_->pull(buffer_.data(), frames_);
            }
            if (capture_)
                std::fwrite(buffer_.data(), 4, frames_, capture_);
        } else if (input_) {
            std::fill(buffer_.begin(), buffer_.end(), int16_t(0));
            // Positions count samples, not frames. With 441 frames (882 samples) and a source of
            // 1000, the first tick copies 882, the second copies 118 and leaves 764 zeros, and
            // later ones copy none.
            std::size_t from = std::min(auxPlayed_, auxSource_.size());
            std::size_t n = std::min(buffer_.size(), auxSource_.size() - from);
            std::copy_n(auxSource_.begin() + std::ptrdiff_t(from), n, buffer_.begin());
            auxPlayed_ += n;
            RealTimeScope realTime;
            input_->push(buffer_.data(), frames_);
        }
    }

private:
    void run()
    {
        enableFlushToZero();
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(double(frames_) / rate_));
        auto next = clock::now();
        bool behind = false;
        while (!stop_.load()) {
            // Counted from the previous deadline and not from now, so one late callback does not
            // shift the later ones; sleep_until returns at once for a deadline already past.
            next += period;
            std::this_thread::sleep_until(next);
            if (stop_.load())
                break;
            tick();
            // A callback that ends after the next one was due has made the device wait: one
            // underrun for each time it falls behind (the clock then catches up, so that
            // the pace over a run stays exact).
            const bool late = clock::now() > next + period;
            // Only the change from on time to late counts. With a 10 ms period, a callback due at
            // 100 ms that ends at 135 ms is late (past 110) and adds one; those due at 110 and 120
            // end just after it, still late, and add nothing; the one due at 130 ends before 140
            // and clears the flag.
            if (late && !behind)
                underruns_.fetch_add(1);
            behind = late;
        }
    }

    void openCapture()
    {
        std::string path = environment("MIXORA_AUDIO_CAPTURE");
        if (path.empty())
            return;
        std::lock_guard<EngineLock> hold(captureLock);
        if (capturedPath != path) {
            if (!createWav(path.c_str(), rate_, 16, 2))
                return;
            capturedPath = path;
        }
        // Append mode puts the samples behind the header or behind those of earlier streams. If
        // this fails, capture_ stays null and the stream runs without a capture.
        capture_ = std::fopen(path.c_str(), "ab");
        capturePath_ = path;
    }

    void closeCapture()
    {
        if (!capture_)
            return;
        // Closing comes first, since it flushes the buffered samples and finishWav takes the sizes
        // from the file's length.
        std::fclose(capture_);
        capture_ = nullptr;
        finishWav(capturePath_.c_str());
    }

    // Must stay declared before buffer_, whose initializer reads frames_.
    uint32_t rate_, frames_;
    AudioOutputClient* output_;
    AudioInputClient* input_;
    std::vector<int16_t> buffer_;
    std::vector<int16_t> auxSource_;
    std::size_t auxPlayed_ = 0;
    std::FILE* capture_ = nullptr;
    std::string capturePath_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> underruns_{0};
    std::thread clock_;
};

class VirtualBackend final : public AudioBackend {
public:
    std::vector<AudioDeviceInfo> devices(AudioDeviceKind kind) override
    {
        if (kind == AudioDeviceKind::Output)
            return {{"Virtual Output 1", "Virtual"}, {"Virtual Output 2", "Virtual"}};
        return {{"Virtual Input", "Virtual"}};
    }

    std::unique_ptr<AudioStream> openOutput(int device, const AudioStreamShape& shape,
                                            AudioOutputClient& client) override
    {
        if (device >= 2 || !usable(shape))
            return nullptr;
        return std::make_unique<VirtualStream>(shape, &client, nullptr);
    }

    std::unique_ptr<AudioStream> openInput(int device, const AudioStreamShape& shape,
                                           AudioInputClient& client) override
    {
        if (device >= 1 || !usable(shape))
            return nullptr;
        // Whatever role the caller passed, the constructor then loads the aux source and opens no
        // capture.
        AudioStreamShape input = shape;
        input.role = AudioStreamRole::AuxIn;
        return std::make_unique<VirtualStream>(input, nullptr, &client);
    }

private:
    static bool usable(const AudioStreamShape& shape)
    {
        // The rate is a divisor in run() and deviceLatency(), and zero frames would give the clock
        // a period of zero.
        return !devicesGone.load() && shape.framesPerCallback > 0 && shape.sampleRate > 0;
    }
};

}  // namespace

void setVirtualAudioManual(bool manual) { manualMode.store(manual); }

void setVirtualDevicesGone(bool gone) { devicesGone.store(gone); }

int advanceVirtualAudio(uint32_t callbacks)
{
    std::lock_guard<EngineLock> hold(streamsLock);
    // The lock is held throughout, so no stream can join or leave the list midway. Streams take
    // turns: two callbacks of streams 1 and 2 run as 1, 2, 1, 2.
    for (uint32_t i = 0; i < callbacks; ++i)
        for (VirtualStream* s : openStreams)
            s->tick();
    return int(openStreams.size());
}

int openVirtualStreams()
{
    std::lock_guard<EngineLock> hold(streamsLock);
    return int(openStreams.size());
}

AudioBackend& virtualAudioBackend()
{
    static VirtualBackend backend;
    return backend;
}
