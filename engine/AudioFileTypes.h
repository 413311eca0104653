#pragma once
// The audio file types the program opens: the one list that the decks, the import, BPM
// AutoScan, the sampler, the search and every file chooser go by. A file's type is its
// extension (after the last dot, any letter case); the content then decides how it decodes.
#include <array>
#include <string>
#include <vector>

struct AudioFileType {
    const char* name;         // as the search's "File Types" boxes show it: "FLAC"
    const char* description;  // the chooser's filter name: "FLAC Files"
    std::array<const char*, 3> extensions;  // lower case, without the dot; unused ones null
    // The deck holds whole seconds of the track, as MP3 and WMA always loaded; every other
    // type is loaded to its last frame.
    bool deckWholeSeconds;
};

inline constexpr AudioFileType AudioFileTypes[] = {
    {"MP3", "MPEG Layer 3 Files", {"mp3"}, true},
    {"WMA", "Windows Media Audio Files", {"wma"}, true},
    {"WAV", "Uncompressed PCM WAV Files", {"wav"}, false},
    {"FLAC", "FLAC Files", {"flac"}, false},
    {"OGG", "Ogg Vorbis Files", {"ogg", "oga"}, false},
    {"OPUS", "Opus Files", {"opus"}, false},
    {"M4A", "MPEG-4 Audio Files", {"m4a", "aac", "mp4"}, false},
    {"AIFF", "AIFF Files", {"aiff", "aif"}, false},
    {"WV", "WavPack Files", {"wv"}, false},
    {"APE", "Monkey's Audio Files", {"ape"}, false},
};

// The type of path by its extension; null when no type has it.
const AudioFileType* audioFileTypeOf(const char* path);

// The types this build decodes, in the list's order (WAV always; the others where the
// media runtime has their container and codec).
std::vector<const AudioFileType*> supportedAudioFileTypes();

// The chooser's filter of one type: "FLAC Files (*.flac)".
std::string fileFilterOf(const AudioFileType& type);

// How a file is read.
enum class AudioRoute {
    None,          // not a type the program opens
    OwnWav,        // the engine's own WAV reader (openWav), with its rules
    MediaRuntime,  // decoded by the media runtime: every compressed type, and the WAV files
                   // whose format the own reader does not take (24/32-bit, float,
                   // extensible, more than two channels, rates beyond 2000 .. 88200 Hz)
};
AudioRoute audioRouteOf(const char* path);

// The file's type as the lists show it: the extension of a known type, upper-cased
// ("FLAC"), else the last three characters of the path, upper-cased.
std::string typeTextOf(const char* path);

// The file name without the extension of its type and the dot ("Song.flac" gives "Song");
// a name of no known type loses its last four characters.
std::string nameWithoutExtension(const char* path);
