#include "engine/Mp3FileWriter.h"

#include <algorithm>

bool Mp3FileWriter::open(Mp3EncoderLibrary* library, const std::string& path, const BE_CONFIG& config,
                         uint32_t outputBytes)
{
    close();
    file_ = std::fopen(path.c_str(), "w+b");
    uint32_t bufferBytes = 0;
    if (!file_ || beInitStream(library, config, samples_, bufferBytes, stream_) != BE_ERR_SUCCESSFUL) {
        close();
        return false;
    }
    path_ = path;
    infoTag_ = config.bWriteVBRHeader != 0;
    out_.assign(std::max(outputBytes, bufferBytes), 0);
    return true;
}

void Mp3FileWriter::encode(const int16_t* pcm, uint32_t samples)
{
    uint32_t written = 0;
    beEncodeChunk(stream_, samples, pcm, out_.data(), written);
    std::fwrite(out_.data(), 1, written, file_);
}

void Mp3FileWriter::finish()
{
    uint32_t written = 0;
    beDeinitStream(stream_, out_.data(), written);
    std::fwrite(out_.data(), 1, written, file_);
    std::fclose(file_);
    file_ = nullptr;
    if (infoTag_)
        beWriteInfoTag(stream_, path_.c_str());
    else
        beCloseStream(stream_);
    stream_ = nullptr;
}

void Mp3FileWriter::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (stream_)
        beCloseStream(stream_);
    stream_ = nullptr;
}
