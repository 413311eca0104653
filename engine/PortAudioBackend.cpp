// The PortAudio backend. Each stream runs PortAudio's blocking calls on a thread of its
// own: a write or read that fails returns an error to us, so a device that vanishes (a
// sound server that stops) ends its thread instead of spinning inside PortAudio's
// callback thread, and the stream reports itself failed.
#include "engine/AudioBackend.h"

#include "engine/AudioLog.h"
#include "engine/RateConverter.h"
#include "engine/RealTime.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// PortAudio is initialised at the first use and again at a rescan, never while a stream
// is open (its terminate closes every stream of the process).
std::atomic<int> openStreams{0};
// A stream whose thread never came back from the device: PortAudio must stay as it is.
std::atomic<bool> streamAbandoned{false};
bool initialised = false;

void alsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
{
    if (audioLogQuiet())
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logAudioProblem(std::string("ALSA: ") + text + (err ? std::string(": ") + snd_strerror(err) : ""));
    (void)file;
    (void)line;
    (void)function;
}

void jackMessage(const char* text)
{
    if (!audioLogQuiet())
        logAudioProblem(std::string("JACK: ") + text);
}

bool portAudioReady()
{
    if (initialised)
        return true;
    snd_lib_error_set_handler(&alsaMessage);
    // The stream properties of nameNextStream exist from here on and are only replaced.
    setenv("PIPEWIRE_PROPS", "{ application.name=\"Mixora\" }", 0);
    setenv("PULSE_PROP", "application.name='Mixora'", 0);
    jack_set_error_function(&jackMessage);
    jack_set_info_function([](const char*) {});
    // The program's JACK client; the servers that go through ALSA name each stream
    // (StreamNames below).
    PaJack_SetClientName("Mixora");
    // Scanning asks every card and server, present or not; what is missing is no error.
    QuietAudioLog quiet;
    initialised = Pa_Initialize() == paNoError;
    return initialised;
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

std::string errorText(PaError e)
{
    if (e == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host && host->errorText && *host->errorText)
            return host->errorText;
    }
    return Pa_GetErrorText(e);
}

// PipeWire and PulseAudio take a client's stream properties from the environment when the
// stream opens (PIPEWIRE_PROPS, PULSE_PROP). Each stream gets its own name and its own
// application id, by which the session manager remembers its routing. Both variables
// exist from the first scan on (portAudioReady) and are only replaced here, on the main
// thread, so that the environment never grows while another thread may read it.
void nameNextStream(AudioStreamRole role)
{
    const char* name = audioStreamName(role);
    const char* id = role == AudioStreamRole::Master ? "mixora.master"
                     : role == AudioStreamRole::Monitor ? "mixora.monitor"
                                                        : "mixora.aux-in";
    char pipewire[512];
    std::snprintf(pipewire, sizeof pipewire,
                  "{ media.name=\"%s\" node.name=\"%s\" node.description=\"%s\" application.name=\"Mixora\" "
                  "application.id=\"%s\" }",
                  name, id, name, id);
    char pulse[512];
    std::snprintf(pulse, sizeof pulse, "media.name='%s' application.name='Mixora' application.id='%s'", name, id);
    setenv("PIPEWIRE_PROPS", pipewire, 1);
    setenv("PULSE_PROP", pulse, 1);
}

// The rates to try, in order, when a device refuses the engine's.
constexpr double FallbackRates[] = {48000, 96000, 88200, 32000, 22050};

// The state one stream shares with its thread: a thread that never comes back from the
// device keeps it alive after the stream object is gone.
class StreamCore : public std::enable_shared_from_this<StreamCore> {
public:
    StreamCore(AudioOutputClient* output, AudioInputClient* input) : output_(output), input_(input) {}

    ~StreamCore() { closeStream(); }

    void closeStream()
    {
        if (stream_) {
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            openStreams.fetch_sub(1);
        }
    }

    // Stops the stream. A JACK stream is called back by the server: aborting ends it. A
    // stream of our own thread: a write or read returns within the device's buffer; one that does
    // not, hangs in a device that is gone. Aborting wakes it; a thread that still does not
    // come back is left behind, holding this core, rather than holding the program.
    void stop()
    {
        if (callbackMode_) {
            // Closing waits for the server's next cycle, which a server that is gone never
            // runs: the close runs on a thread of its own and is left behind after a while.
            stop_.store(true);
            auto closed = std::make_shared<std::atomic<bool>>(false);
            std::thread closer([self = shared_from_this(), closed] {
                self->closeStream();
                closed->store(true);
            });
            const auto until = Clock::now() + std::chrono::milliseconds(2000);
            while (!closed->load() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (closed->load()) {
                closer.join();
            } else {
                streamAbandoned.store(true);
                closer.detach();
                logAudioProblem("a JACK stream did not close; it is left behind");
            }
            return;
        }
        if (!thread_.joinable())
            return;
        stop_.store(true);
        if (!waitExited(std::chrono::milliseconds(1500))) {
            Pa_AbortStream(stream_);
            if (!waitExited(std::chrono::milliseconds(1000))) {
                streamAbandoned.store(true);
                thread_.detach();
                logAudioProblem("a sound device did not stop; it is left behind");
                return;
            }
        }
        thread_.join();
    }

    bool open(PaDeviceIndex index, AudioDeviceKind kind, const AudioStreamShape& shape)
    {
        const PaDeviceInfo* info = index == paNoDevice ? nullptr : Pa_GetDeviceInfo(index);
        if (!info)
            return false;
        kind_ = kind;
        engineRate_ = shape.sampleRate;
        engineFrames_ = shape.framesPerCallback;
        PaStreamParameters p{};
        p.device = index;
        // Stereo where the device has it; a mono device gets the left channel.
        const int channels = kind == AudioDeviceKind::Output ? info->maxOutputChannels : info->maxInputChannels;
        channels_ = channels >= 2 ? 2 : 1;
        p.channelCount = channels_;
        p.sampleFormat = paInt16;
        // The device buffer holds about two engine blocks, within what the device calls
        // low and high latency: the engine's own queue is the rest of the latency.
        const double low =
            kind == AudioDeviceKind::Output ? info->defaultLowOutputLatency : info->defaultLowInputLatency;
        const double high =
            kind == AudioDeviceKind::Output ? info->defaultHighOutputLatency : info->defaultHighInputLatency;
        p.suggestedLatency = std::clamp(2.0 * engineFrames_ / engineRate_, low, std::max(low, high));
        const PaStreamParameters* in = kind == AudioDeviceKind::Input ? &p : nullptr;
        const PaStreamParameters* out = kind == AudioDeviceKind::Output ? &p : nullptr;

        double rate = engineRate_;
        if (Pa_IsFormatSupported(in, out, rate) != paFormatIsSupported) {
            rate = 0;
            std::vector<double> rates{info->defaultSampleRate};
            rates.insert(rates.end(), std::begin(FallbackRates), std::end(FallbackRates));
            for (double r : rates)
                if (r > 0 && Pa_IsFormatSupported(in, out, r) == paFormatIsSupported) {
                    rate = r;
                    break;
                }
            if (rate == 0)
                return false;
        }
        deviceRate_ = uint32_t(rate);
        // JACK calls its clients from its own process cycle: there the callback is the
        // natural path (the blocking calls' ring buffer runs dry between our writes).
        // Everywhere else our thread does the blocking calls.
        const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
        callbackMode_ = api && api->type == paJACK;
        if (deviceRate_ != engineRate_) {
            const bool toDevice = kind == AudioDeviceKind::Output;
            // Output converts whole engine blocks; input converts what the device brings:
            // one engine block's worth, or one callback's at most.
            const uint32_t pieceFrames =
                toDevice ? engineFrames_
                : callbackMode_ ? MaxCallbackFrames
                                : uint32_t(uint64_t(engineFrames_) * deviceRate_ / engineRate_) + 1;
            if (!converter_.open(toDevice ? engineRate_ : deviceRate_, toDevice ? deviceRate_ : engineRate_,
                                 pieceFrames))
                return false;
            deviceFrames_ = toDevice ? converter_.maxOutFrames() : pieceFrames;
        } else {
            deviceFrames_ = engineFrames_;
        }
        engine_.assign(std::size_t(std::max(engineFrames_, converter_.maxOutFrames())) * 2, 0);
        device_.assign(std::size_t(std::max(deviceFrames_, converter_.maxOutFrames())) * 2, 0);
        if (callbackMode_) {
            stage_.assign(std::size_t(MaxCallbackFrames) * 2, 0);
            converted_.assign((std::size_t(converter_.maxOutFrames()) + MaxCallbackFrames) * 2, 0);
        }

        nameNextStream(shape.role);
        PaError e = Pa_OpenStream(&stream_, in, out, rate, paFramesPerBufferUnspecified, paClipOff,
                                  callbackMode_ ? &StreamCore::callback : nullptr, callbackMode_ ? this : nullptr);
        if (e != paNoError) {
            logAudioProblem("cannot open " + std::string(info->name) + ": " + errorText(e));
            stream_ = nullptr;
            return false;
        }
        e = Pa_StartStream(stream_);
        if (e != paNoError) {
            logAudioProblem("cannot start " + std::string(info->name) + ": " + errorText(e));
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            return false;
        }
        openStreams.fetch_add(1);
        if (callbackMode_)
            Pa_SetStreamFinishedCallback(stream_, [](void* self) { static_cast<StreamCore*>(self)->finished(); });
        if (const PaStreamInfo* s = Pa_GetStreamInfo(stream_))
            latency_ = kind == AudioDeviceKind::Output ? s->outputLatency : s->inputLatency;
        // A block may take as long as the whole queue before anyone calls it a stall.
        stallLimit_ = std::chrono::milliseconds(
            std::max<int64_t>(2000, int64_t(4000.0 * shape.blockCount * engineFrames_ / engineRate_)));
        beat_.store(Clock::now().time_since_epoch().count());
        // The thread holds the core too, for the case it is left behind.
        if (!callbackMode_)
            thread_ = std::thread([self = shared_from_this()] { self->run(); });
        return true;
    }

    bool failed() const
    {
        if (failed_.load())
            return true;
        // A device that stopped answering: the thread waits inside a write or read that
        // never returns.
        return Clock::now() - Clock::time_point(Clock::duration(beat_.load())) > stallLimit_;
    }

    std::string failure() const
    {
        if (failed_.load())
            return failure_;
        return failed() ? "the device stopped answering" : "";
    }

    uint64_t underruns() const { return underruns_.load(); }
    double deviceLatency() const { return latency_; }
    uint32_t deviceRate() const { return deviceRate_; }

private:
    void run()
    {
        enableFlushToZero();
        // Real-time priority where the system grants it; a plain thread where it does not.
        sched_param priority{};
        priority.sched_priority = 70;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
        while (!stop_.load()) {
            const PaError e = kind_ == AudioDeviceKind::Output ? playOne() : recordOne();
            beat_.store(Clock::now().time_since_epoch().count());
            if (e == paOutputUnderflowed || e == paInputOverflowed) {
                underruns_.fetch_add(1);
            } else if (e != paNoError) {
                failure_ = errorText(e);
                failed_.store(true);
                break;
            }
        }
        exited_.store(true);
    }

    // One engine block to the device (converted to its rate, folded to mono where needed).
    PaError playOne()
    {
        {
            RealTimeScope realTime;
            output_->pull(engine_.data(), engineFrames_);
        }
        const int16_t* from = engine_.data();
        uint32_t frames = engineFrames_;
        if (converter_.active()) {
            frames = converter_.convert(engine_.data(), engineFrames_, device_.data());
            from = device_.data();
        }
        if (channels_ == 1) {
            for (uint32_t i = 0; i < frames; ++i)
                device_[i] = from[2 * i];
            from = device_.data();
        }
        return frames == 0 ? paNoError : Pa_WriteStream(stream_, from, frames);
    }

    // One device piece from the device to the engine.
    PaError recordOne()
    {
        const PaError e = Pa_ReadStream(stream_, device_.data(), deviceFrames_);
        if (e != paNoError && e != paInputOverflowed)
            return e;
        if (channels_ == 1)
            for (uint32_t i = deviceFrames_; i-- > 0;)
                device_[2 * i] = device_[2 * i + 1] = device_[i];
        const int16_t* from = device_.data();
        uint32_t frames = deviceFrames_;
        if (converter_.active()) {
            frames = converter_.convert(device_.data(), deviceFrames_, engine_.data());
            from = engine_.data();
        }
        RealTimeScope realTime;
        if (frames > 0)
            input_->push(from, frames);
        return e;
    }

    // The JACK path: the server's cycle asks for (or brings) frames frames.
    static int callback(const void* in, void* out, unsigned long count, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags flags, void* self)
    {
        auto* s = static_cast<StreamCore*>(self);
        s->beat_.store(Clock::now().time_since_epoch().count());
        if (flags & (paOutputUnderflow | paInputOverflow))
            s->underruns_.fetch_add(1);
        auto frames = uint32_t(count);
        if (out) {
            auto* to = static_cast<int16_t*>(out);
            while (frames > 0) {
                const uint32_t n = std::min(frames, MaxCallbackFrames);
                s->produce(n);
                if (s->channels_ == 1)
                    for (uint32_t i = 0; i < n; ++i)
                        to[i] = s->stage_[2 * i];
                else
                    std::memcpy(to, s->stage_.data(), std::size_t(n) * 4);
                to += std::size_t(n) * std::size_t(s->channels_);
                frames -= n;
            }
        } else if (in) {
            const auto* from = static_cast<const int16_t*>(in);
            while (frames > 0) {
                const uint32_t n = std::min(frames, MaxCallbackFrames);
                s->consume(from, n);
                from += std::size_t(n) * std::size_t(s->channels_);
                frames -= n;
            }
        }
        return paContinue;
    }

    // n device frames of stereo into stage_: straight from the engine, or from what the
    // converter has made of whole engine blocks.
    void produce(uint32_t n)
    {
        RealTimeScope realTime;
        if (stop_.load()) {
            std::fill_n(stage_.begin(), std::size_t(n) * 2, int16_t(0));
            return;
        }
        if (!converter_.active()) {
            output_->pull(stage_.data(), n);
            return;
        }
        while (convertedFrames_ < n) {
            output_->pull(engine_.data(), engineFrames_);
            int16_t* free = converted_.data() + std::size_t(convertedFrames_) * 2;
            convertedFrames_ += converter_.convert(engine_.data(), engineFrames_, free);
        }
        std::memcpy(stage_.data(), converted_.data(), std::size_t(n) * 4);
        std::memmove(converted_.data(), converted_.data() + std::size_t(n) * 2, std::size_t(convertedFrames_ - n) * 4);
        convertedFrames_ -= n;
    }

    // n device frames from the device to the engine.
    void consume(const int16_t* from, uint32_t n)
    {
        RealTimeScope realTime;
        if (stop_.load())
            return;
        for (uint32_t i = 0; i < n; ++i) {
            stage_[2 * i] = from[i * uint32_t(channels_)];
            stage_[2 * i + 1] = from[i * uint32_t(channels_) + uint32_t(channels_) - 1];
        }
        if (!converter_.active()) {
            input_->push(stage_.data(), n);
            return;
        }
        const uint32_t frames = converter_.convert(stage_.data(), n, engine_.data());
        if (frames > 0)
            input_->push(engine_.data(), frames);
    }

    void finished()
    {
        if (!stop_.load()) {
            failure_ = "the sound server ended the stream";
            failed_.store(true);
        }
    }

    bool waitExited(std::chrono::milliseconds limit) const
    {
        const auto until = Clock::now() + limit;
        while (!exited_.load()) {
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    AudioOutputClient* output_;
    AudioInputClient* input_;
    AudioDeviceKind kind_ = AudioDeviceKind::Output;
    PaStream* stream_ = nullptr;
    int channels_ = 2;
    uint32_t engineRate_ = 44100, deviceRate_ = 44100;
    uint32_t engineFrames_ = 0, deviceFrames_ = 0;
    RateConverter converter_;
    // Allocated at open: the thread allocates nothing.
    std::vector<int16_t> engine_, device_;
    double latency_ = 0;
    std::chrono::milliseconds stallLimit_{2000};
    std::atomic<Clock::rep> beat_{0};  // when the thread last came back from the device
    std::atomic<uint64_t> underruns_{0};
    std::atomic<bool> stop_{false}, exited_{false}, failed_{false};
    std::string failure_;  // written by the thread before failed_ is set
    // The JACK path's buffers: one callback's stereo frames, and converted frames kept for
    // the next callbacks.
    static constexpr uint32_t MaxCallbackFrames = 8192;
    bool callbackMode_ = false;
    std::vector<int16_t> stage_, converted_;
    uint32_t convertedFrames_ = 0;
    std::thread thread_;
};

class PortAudioStream final : public AudioStream {
public:
    explicit PortAudioStream(std::shared_ptr<StreamCore> core) : core_(std::move(core)) {}
    ~PortAudioStream() override { core_->stop(); }

    bool failed() const override { return core_->failed(); }
    std::string failure() const override { return core_->failure(); }
    uint64_t underruns() const override { return core_->underruns(); }
    double deviceLatency() const override { return core_->deviceLatency(); }
    uint32_t deviceRate() const override { return core_->deviceRate(); }

private:
    std::shared_ptr<StreamCore> core_;
};

// The short name of a device's host API ("ALSA", "JACK", "OSS").
std::string hostApiName(const PaDeviceInfo* info)
{
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (!api)
        return "";
    switch (api->type) {
    case paALSA:
        return "ALSA";
    case paJACK:
        return "JACK";
    case paOSS:
        return "OSS";
    default:
        return api->name ? api->name : "";
    }
}

class PortAudioBackend final : public AudioBackend {
public:
    std::vector<AudioDeviceInfo> devices(AudioDeviceKind kind) override
    {
        std::vector<AudioDeviceInfo> list;
        if (!portAudioReady())
            return list;
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (hasChannels(info, kind))
                list.push_back({info->name ? info->name : "", hostApiName(info)});
        }
        return list;
    }

    void rescan() override
    {
        if (!initialised || openStreams.load() > 0 || streamAbandoned.load())
            return;
        Pa_Terminate();
        initialised = false;
        portAudioReady();
    }

    std::unique_ptr<AudioStream> openOutput(int device, const AudioStreamShape& shape,
                                            AudioOutputClient& client) override
    {
        return open(device, AudioDeviceKind::Output, shape, &client, nullptr);
    }

    std::unique_ptr<AudioStream> openInput(int device, const AudioStreamShape& shape,
                                           AudioInputClient& client) override
    {
        return open(device, AudioDeviceKind::Input, shape, nullptr, &client);
    }

private:
    std::unique_ptr<AudioStream> open(int device, AudioDeviceKind kind, const AudioStreamShape& shape,
                                      AudioOutputClient* output, AudioInputClient* input)
    {
        if (!portAudioReady() || shape.framesPerCallback == 0 || shape.sampleRate == 0)
            return nullptr;
        auto core = std::make_shared<StreamCore>(output, input);
        if (!core->open(deviceIndex(device, kind), kind, shape))
            return nullptr;
        return std::make_unique<PortAudioStream>(std::move(core));
    }
};

}  // namespace

const char* audioStreamName(AudioStreamRole role)
{
    switch (role) {
    case AudioStreamRole::Master:
        return "Mixora Master";
    case AudioStreamRole::Monitor:
        return "Mixora Monitor";
    case AudioStreamRole::AuxIn:
        return "Mixora Aux-In";
    }
    return "Mixora";
}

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
