// The PortAudio backend: blocking-free callback streams of 16-bit stereo.
#include "engine/AudioBackend.h"

#include "engine/RealTime.h"

#include <portaudio.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// PortAudio is initialised once, at the first use, and stays so for the whole run (its
// terminate would close every stream of the process).
bool portAudioReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = Pa_Initialize() == paNoError; });
    return ready;
}

bool hasChannels(const PaDeviceInfo* info, AudioDeviceKind kind)
{
    return info && (kind == AudioDeviceKind::Output ? info->maxOutputChannels : info->maxInputChannels) >= 1;
}

// The PortAudio index of device number `device` of one kind (-1: the default device).
PaDeviceIndex deviceIndex(int device, AudioDeviceKind kind)
{
    if (device < 0)
        return kind == AudioDeviceKind::Output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
    int n = 0;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i)
        if (hasChannels(Pa_GetDeviceInfo(i), kind) && n++ == device)
            return i;
    return paNoDevice;
}

void markAudioThread()
{
    thread_local bool marked = false;
    if (!marked) {
        enableFlushToZero();
        marked = true;
    }
}

class PortAudioStream final : public AudioStream {
public:
    ~PortAudioStream() override
    {
        if (stream_) {
            Pa_StopStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    bool open(PaDeviceIndex index, AudioDeviceKind kind, uint32_t rate, uint32_t frames)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        if (index == paNoDevice || !info)
            return false;
        PaStreamParameters p{};
        p.device = index;
        // Stereo where the device has it; a mono device gets the left channel.
        int channels = kind == AudioDeviceKind::Output ? info->maxOutputChannels : info->maxInputChannels;
        channels_ = channels >= 2 ? 2 : 1;
        p.channelCount = channels_;
        p.sampleFormat = paInt16;
        p.suggestedLatency =
            kind == AudioDeviceKind::Output ? info->defaultHighOutputLatency : info->defaultHighInputLatency;
        if (channels_ == 1)
            mono_.resize(std::size_t(frames) * 2);
        PaError e = Pa_OpenStream(&stream_, kind == AudioDeviceKind::Input ? &p : nullptr,
                                  kind == AudioDeviceKind::Output ? &p : nullptr, rate, frames, paClipOff,
                                  &PortAudioStream::callback, this);
        if (e != paNoError) {
            stream_ = nullptr;
            return false;
        }
        if (Pa_StartStream(stream_) != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            return false;
        }
        return true;
    }

    AudioOutputClient* output = nullptr;
    AudioInputClient* input = nullptr;

private:
    static int callback(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self)
    {
        markAudioThread();
        // The whole callback is real-time: the queues, the render, the tap, the aux-in.
        RealTimeScope realTime;
        auto* s = static_cast<PortAudioStream*>(self);
        const auto n = static_cast<uint32_t>(frames);
        if (s->output) {
            int16_t* to = s->channels_ == 2 ? static_cast<int16_t*>(out) : s->mono_.data();
            s->output->pull(to, n);
            if (s->channels_ == 1)
                for (uint32_t i = 0; i < n; ++i)
                    static_cast<int16_t*>(out)[i] = s->mono_[2 * i];
        } else if (s->input && in) {
            const auto* from = static_cast<const int16_t*>(in);
            if (s->channels_ == 1) {
                for (uint32_t i = 0; i < n; ++i)
                    s->mono_[2 * i] = s->mono_[2 * i + 1] = from[i];
                from = s->mono_.data();
            }
            s->input->push(from, n);
        }
        return paContinue;
    }

    PaStream* stream_ = nullptr;
    int channels_ = 2;
    std::vector<int16_t> mono_;  // allocated at open: the callback allocates nothing
};

class PortAudioBackend final : public AudioBackend {
public:
    std::vector<std::string> deviceNames(AudioDeviceKind kind) override
    {
        std::vector<std::string> names;
        if (!portAudioReady())
            return names;
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (hasChannels(info, kind))
                names.emplace_back(info->name ? info->name : "");
        }
        return names;
    }

    std::unique_ptr<AudioStream> openOutput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                            AudioStreamRole, AudioOutputClient& client) override
    {
        if (!portAudioReady())
            return nullptr;
        auto s = std::make_unique<PortAudioStream>();
        s->output = &client;
        if (!s->open(deviceIndex(device, AudioDeviceKind::Output), AudioDeviceKind::Output, sampleRate,
                     framesPerCallback))
            return nullptr;
        return s;
    }

    std::unique_ptr<AudioStream> openInput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                           AudioInputClient& client) override
    {
        if (!portAudioReady())
            return nullptr;
        auto s = std::make_unique<PortAudioStream>();
        s->input = &client;
        if (!s->open(deviceIndex(device, AudioDeviceKind::Input), AudioDeviceKind::Input, sampleRate,
                     framesPerCallback))
            return nullptr;
        return s;
    }
};

}  // namespace

AudioBackend& portAudioBackend()
{
    static PortAudioBackend backend;
    return backend;
}

AudioBackend& audioBackend()
{
    const char* choice = std::getenv("MIXORA_AUDIO");
    if (choice && std::strcmp(choice, "virtual") == 0)
        return virtualAudioBackend();
    return portAudioBackend();
}
