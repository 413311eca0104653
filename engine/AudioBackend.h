#pragma once
// AudioBackend: what the engine needs of a sound system. It lists devices and opens
// 16-bit stereo streams that call back on their own thread, every `framesPerCallback`
// frames: an output stream pulls frames from its client, an input stream pushes the frames
// it recorded. The engine keeps its own buffer queues on top (AudioDevices.h).
//
// Two backends: PortAudio for real sound cards, and the virtual device (a real-time clock,
// chosen with MIXORA_AUDIO=virtual; see VirtualAudio.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AudioDeviceKind { Output, Input };

// Which of the program's three devices a stream is (the virtual device captures the
// master output).
enum class AudioStreamRole { Master, Monitor, AuxIn };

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

// An open stream; destroying it stops the callbacks (none runs after the destructor).
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The devices of one kind, in the backend's order (device number 0, 1, ...).
    virtual std::vector<std::string> deviceNames(AudioDeviceKind kind) = 0;

    // Opens and starts a stream on device (-1: the backend's default device). Nothing when
    // the device cannot be opened.
    virtual std::unique_ptr<AudioStream> openOutput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                                    AudioStreamRole role, AudioOutputClient& client) = 0;
    virtual std::unique_ptr<AudioStream> openInput(int device, uint32_t sampleRate, uint32_t framesPerCallback,
                                                   AudioInputClient& client) = 0;
};

// The backend in use: the virtual device when MIXORA_AUDIO is "virtual", else PortAudio.
AudioBackend& audioBackend();

AudioBackend& portAudioBackend();
AudioBackend& virtualAudioBackend();
