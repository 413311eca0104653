#pragma once
// The media runtime: decodes the compressed audio files of AudioFileTypes.h (MP3, WMA,
// FLAC, Ogg Vorbis, Opus, MPEG-4 audio, AIFF, WavPack, Monkey's Audio) and the WAV files the
// engine's own reader does not take, reads their tags and encodes WMA files. Built on
// FFmpeg; nothing outside MediaRuntime.cpp knows that.
//
// A reader yields interleaved 16-bit PCM at the file's own rate (mono or stereo; files with
// more channels are mixed down to stereo) in playing order, every frame of the track: the
// frames the encoder put before the audio and after it are left out as the container says.
// No output format is set on a reader: callers convert with convertPcm / resample. One
// reader per file, on one thread.
#include "engine/WavFormat.h"

#include <cstdint>
#include <memory>
#include <string>

struct MediaReader;
struct MediaReaderCloser { void operator()(MediaReader*) const; };
using MediaReaderPtr = std::unique_ptr<MediaReader, MediaReaderCloser>;

// True when this build has the container and the codec of the named type of
// AudioFileTypes ("FLAC").
bool mediaRuntimeDecodes(const char* typeName);

// Opens a file for reading; nothing when it is not a stream of one of the types the runtime
// decodes (the content decides, not the file name).
MediaReaderPtr openMediaReader(const char* path);

// The PCM format of the reader's output 0; every sample follows it.
WavFormat mediaOutputFormat(const MediaReader& reader);

// One buffer of decoded PCM. bytes stay valid until the next call on the reader.
struct MediaSample {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    std::int64_t time = 0;      // 100 ns units from the start of the stream
    std::int64_t duration = 0;  // 100 ns units
};

// The next sample buffer in playing order; false at the end of the file. Damaged packets
// are skipped, a file cut short ends where its data ends.
bool nextMediaSample(MediaReader& reader, MediaSample& sample);

// Attribute types, numbered as the media runtime numbers them.
enum class MediaAttributeType : std::uint32_t { Dword = 0, String = 1, Binary = 2, Bool = 3, Qword = 4, Word = 5 };

struct MediaAttribute {
    MediaAttributeType type = MediaAttributeType::Binary;
    std::string bytes;  // UTF-8 text for strings; raw little-endian bytes otherwise
};

// Reads one of the attributes "Title", "Author", "WM/Genre" (strings) and "Duration"
// (a 64-bit count of 100 ns). False when the file has no such attribute. The strings come
// from the container's own tags: ASF attributes, ID3 (MP3, AIFF), Vorbis comments (FLAC,
// Ogg, Opus), MP4 atoms, APE tags (WavPack, Monkey's Audio), RIFF INFO (WAV).
bool mediaAttribute(const MediaReader& reader, const char* name, MediaAttribute& value);

// The WMA writer: wmav2 in an ASF file, 16-bit stereo 44100 Hz input.
enum class WmaProfile {
    Stereo64 = 64,    // system profile {09BB5BC4-3176-457F-8DD6-3CD919123E2D}: 64 kbps stereo
    Stereo128 = 128,  // system profile {407B9450-8BDC-4EE5-88B8-6F527BD941F2}: 128 kbps stereo
};

// Optional tags for a written file (empty fields are left out).
struct MediaTags {
    std::string title;
    std::string author;
    std::string genre;
};

struct WmaWriter;
struct WmaWriterCloser { void operator()(WmaWriter*) const; };
using WmaWriterPtr = std::unique_ptr<WmaWriter, WmaWriterCloser>;

// Creates the file and begins writing; nothing when it cannot be created. A writer that is
// released without endWmaWriting leaves an unfinished file.
WmaWriterPtr beginWmaWriting(const char* path, WmaProfile profile, const MediaTags& tags = {});

// Encodes one chunk of 16-bit stereo 44100 Hz PCM. time is the chunk's sample time in
// 100 ns units; the chunks are joined back to back (the callers' fixed time steps are
// truncated, so the time only orders them).
bool writeWmaSample(WmaWriter& writer, std::int64_t time, const std::uint8_t* pcm, std::uint32_t bytes);

// Encodes what is left (the last frame padded with silence), completes the file and
// releases the writer. `error` (optional) receives the errno value of a failed file write.
bool endWmaWriting(WmaWriterPtr& writer, int* error = nullptr);

// The errno value of the writer's first failed file write, 0 when none failed.
int wmaWriteError(const WmaWriter& writer);
