#pragma once
// AudioBackend: what the engine needs of a sound system. It lists devices and opens
// 16-bit stereo streams that call back on their own thread, every `framesPerCallback`
// frames: an output stream pulls frames from its client, an input stream pushes the frames
// it recorded. The engine keeps its own buffer queues on top (AudioDevices.h).
//
// A stream always speaks the rate it was asked for; where the device cannot run at it,
// the backend opens the device at a rate it supports and converts on the stream's thread.
// A stream that errs, stops or vanishes reports itself failed and calls back no more: the
// engine then treats its device as absent.
//
// Two backends: PortAudio for real sound cards, and the virtual device (a real-time clock,
// chosen with MIXORA_AUDIO=virtual; see VirtualAudio.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AudioDeviceKind { Output, Input };

// Which of the program's three devices a stream is: the sound server shows each under its
// own name, and the virtual device captures the master output.
enum class AudioStreamRole { Master, Monitor, AuxIn };

// "Mixora Master", "Mixora Monitor", "Mixora Aux-In".
const char* audioStreamName(AudioStreamRole role);

// One device of the system: its name and the sound system it belongs to ("ALSA", "JACK").
struct AudioDeviceInfo {
    std::string name;
    std::string hostApi;
    bool operator==(const AudioDeviceInfo&) const = default;
};

class AudioOutputClient {
public:
    // Fills frames interleaved stereo frames at out. Audio thread.
    virtual void pull(int16_t* out, uint32_t frames) = 0;

protected:
    ~AudioOutputClient() = default;
};

class AudioInputClient {
public:
    // Takes frames interleaved stereo frames just recorded. Audio thread.
    virtual void push(const int16_t* in, uint32_t frames) = 0;

protected:
    ~AudioInputClient() = default;
};

// What a stream is asked for: the engine's rate, the frames of one engine block and how
// many blocks the engine queues (the device's own buffer is sized from them).
struct AudioStreamShape {
    uint32_t sampleRate = 44100;
    uint32_t framesPerCallback = 2048;
    uint32_t blockCount = 8;
    AudioStreamRole role = AudioStreamRole::Master;
};

// An open stream; destroying it stops the callbacks (none runs after the destructor).
class AudioStream {
public:
    virtual ~AudioStream() = default;

    // True once the stream has erred, stopped or lost its device; it calls back no more.
    // Any thread.
    virtual bool failed() const = 0;
    // What went wrong, in the backend's words (empty while it runs). Main thread.
    virtual std::string failure() const = 0;
    // Blocks the device played late or not at all since the stream opened. Any thread.
    virtual uint64_t underruns() const = 0;
    // The latency the device reports for this stream, in seconds (0 when unknown).
    virtual double deviceLatency() const = 0;
    // The rate the device runs at.
    virtual uint32_t deviceRate() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The devices of one kind, in the backend's order (device number 0, 1, ...).
    virtual std::vector<AudioDeviceInfo> devices(AudioDeviceKind kind) = 0;

    // Looks for devices anew (a server started, a card plugged in). Only while no stream of
    // this backend is open; otherwise the lists stay as they are. Main thread.
    virtual void rescan() {}

    // Opens and starts a stream on device (-1: the backend's default device). Nothing when
    // the device cannot be opened.
    virtual std::unique_ptr<AudioStream> openOutput(int device, const AudioStreamShape& shape,
                                                    AudioOutputClient& client) = 0;
    virtual std::unique_ptr<AudioStream> openInput(int device, const AudioStreamShape& shape,
                                                   AudioInputClient& client) = 0;
};

// The backend in use: the virtual device when MIXORA_AUDIO is "virtual", else PortAudio.
AudioBackend& audioBackend();

AudioBackend& portAudioBackend();
AudioBackend& virtualAudioBackend();
