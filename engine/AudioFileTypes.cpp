#include "engine/AudioFileTypes.h"

#include "engine/MediaRuntime.h"
#include "engine/PathText.h"
#include "engine/WavFile.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The extension of a file name: the text after its last dot, or null.
const char* extensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && dot[1] ? dot + 1 : nullptr;
}

}  // namespace

const AudioFileType* audioFileTypeOf(const char* path)
{
    const char* extension = path ? extensionOf(fileNameOf(path)) : nullptr;
    if (!extension)
        return nullptr;
    for (const AudioFileType& type : AudioFileTypes)
        for (const char* known : type.extensions)
            if (known && strcasecmp(known, extension) == 0)
                return &type;
    return nullptr;
}

std::vector<const AudioFileType*> supportedAudioFileTypes()
{
    std::vector<const AudioFileType*> types;
    for (const AudioFileType& type : AudioFileTypes)
        if (std::strcmp(type.name, "WAV") == 0 || mediaRuntimeDecodes(type.name))
            types.push_back(&type);
    return types;
}

std::string fileFilterOf(const AudioFileType& type)
{
    std::string filter = std::string(type.description) + " (";
    for (const char* extension : type.extensions) {
        if (!extension)
            continue;
        if (filter.back() != '(')
            filter += ' ';
        filter += std::string("*.") + extension;
    }
    return filter + ")";
}

AudioRoute audioRouteOf(const char* path)
{
    const AudioFileType* type = audioFileTypeOf(path);
    if (!type)
        return AudioRoute::None;
    if (std::strcmp(type->name, "WAV") != 0)
        return AudioRoute::MediaRuntime;
    // A file that is no RIFF WAVE at all stays with the own reader, which refuses it.
    const std::optional<WavFormat> format = readWavFormat(path);
    return format && !ownReaderTakes(*format) ? AudioRoute::MediaRuntime : AudioRoute::OwnWav;
}

std::string typeTextOf(const char* path)
{
    const char* known = audioFileTypeOf(path) ? extensionOf(fileNameOf(path)) : nullptr;
    const std::size_t n = std::strlen(path ? path : "");
    std::string text = known ? known : std::string(n > 3 ? path + n - 3 : (path ? path : ""));
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string nameWithoutExtension(const char* path)
{
    std::string name = fileNameOf(path ? path : "");
    const char* extension = audioFileTypeOf(name.c_str()) ? extensionOf(name.c_str()) : nullptr;
    const std::size_t cut = extension ? std::strlen(extension) + 1 : 4;
    name.resize(name.size() > cut ? name.size() - cut : 0);
    return name;
}
