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

class VirtualStream;

// The open streams, for manual advancing.
std::mutex streamsLock;
std::vector<VirtualStream*> openStreams;

// The master capture: created once per run and path, appended across reopenings.
std::mutex captureLock;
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
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), reader->file));
    ResamplerState state;
    const WavFormat out{WavFormatPcm, 2, 44100, 176400, 4, 16, 0};
    PcmBytes pcm = convertAudio(bytes, reader->format, out, 1.0, 1.0, state);
    std::vector<int16_t> samples(pcm.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
}

namespace {

class VirtualStream final : public AudioStream {
public:
    VirtualStream(uint32_t rate, uint32_t frames, AudioOutputClient* output, AudioInputClient* input,
                  AudioStreamRole role)
        : rate_(rate), frames_(frames), output_(output), input_(input), buffer_(std::size_t(frames) * 2)
    {
        if (role == AudioStreamRole::Master)
            openCapture();
        if (role == AudioStreamRole::AuxIn) {
            std::string source = environment("MIXORA_AUX_IN");
            if (!source.empty())
                auxSource_ = loadAuxSource(source);
        }
        {
            std::lock_guard<std::mutex> hold(streamsLock);
            openStreams.push_back(this);
        }
        if (!manualMode.load())
            clock_ = std::thread([this] { run(); });
    }

    ~VirtualStream() override
    {
        stop_.store(true);
        if (clock_.joinable())
            clock_.join();
        {
            std::lock_guard<std::mutex> hold(streamsLock);
            openStreams.erase(std::find(openStreams.begin(), openStreams.end(), this));
        }
        closeCapture();
    }

    // One callback: the output pulls a buffer (and the capture keeps it), or the input
    // pushes the next piece of its source. The program's side of the callback runs
    // real-time; the capture file stands for the sound card and is written outside it.
    void tick()
    {
        if (output_) {
            {
                RealTimeScope realTime;
                output_->pull(buffer_.data(), frames_);
            }
            if (capture_)
                std::fwrite(buffer_.data(), 4, frames_, capture_);
        } else if (input_) {
            std::fill(buffer_.begin(), buffer_.end(), int16_t(0));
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
        while (!stop_.load()) {
            next += period;
            std::this_thread::sleep_until(next);
            if (stop_.load())
                break;
            tick();
        }
    }

    void openCapture()
    {
        std::string path = environment("MIXORA_AUDIO_CAPTURE");
        if (path.empty())
            return;
        std::lock_guard<std::mutex> hold(captureLock);
        if (capturedPath != path) {
            if (!createWav(path.c_str(), rate_, 16, 2))
                return;
            capturedPath = path;
        }
        capture_ = std::fopen(path.c_str(), "ab");
        capturePath_ = path;
    }

    void closeCapture()
    {
        if (!capture_)
            return;
        std::fclose(capture_);
        capture_ = nullptr;
        finishWav(capturePath_.c_str());
    }

    uint32_t rate_, frames_;
    AudioOutputClient* output_;
    AudioInputClient* input_;
    std::vector<int16_t> buffer_;
    std::vector<int16_t> auxSource_;
    std::size_t auxPlayed_ = 0;
    std::FILE* capture_ = nullptr;
    std::string capturePath_;
    std::atomic<bool> stop_{false};
    std::thread clock_;
};

class VirtualBackend final : public AudioBackend {
public:
    std::vector<std::string> deviceNames(AudioDeviceKind kind) override
    {
        if (kind == AudioDeviceKind::Output)
            return {"Virtual Output 1", "Virtual Output 2"};
        return {"Virtual Input"};
    }

    std::unique_ptr<AudioStream> openOutput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                            AudioStreamRole role, AudioOutputClient& client) override
    {
        if (device >= 2 || framesPerCallback == 0 || sampleRate == 0)
            return nullptr;
        return std::make_unique<VirtualStream>(sampleRate, framesPerCallback, &client, nullptr, role);
    }

    std::unique_ptr<AudioStream> openInput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                           AudioInputClient& client) override
    {
        if (device >= 1 || framesPerCallback == 0 || sampleRate == 0)
            return nullptr;
        return std::make_unique<VirtualStream>(sampleRate, framesPerCallback, nullptr, &client,
                                               AudioStreamRole::AuxIn);
    }
};

}  // namespace

void setVirtualAudioManual(bool manual) { manualMode.store(manual); }

int advanceVirtualAudio(uint32_t callbacks)
{
    std::lock_guard<std::mutex> hold(streamsLock);
    for (uint32_t i = 0; i < callbacks; ++i)
        for (VirtualStream* s : openStreams)
            s->tick();
    return int(openStreams.size());
}

int openVirtualStreams()
{
    std::lock_guard<std::mutex> hold(streamsLock);
    return int(openStreams.size());
}

AudioBackend& virtualAudioBackend()
{
    static VirtualBackend backend;
    return backend;
}
