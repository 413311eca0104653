#pragma once
// Small media files for the search and play-list window tests, and pictures of windows.
#include "engine/WavFile.h"

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace searchfiles {

// A 16-bit stereo 44100 Hz WAV of `seconds`: a tone, or a hole in the file (sparse) for
// long ones. Creates the folders on the way.
inline std::string makeWav(const std::filesystem::path& path, double seconds, bool sparse = false)
{
    std::filesystem::create_directories(path.parent_path());
    const std::string file = path.string();
    EXPECT_TRUE(createWav(file.c_str(), 44100, 16, 2));
    const auto frames = uint64_t(seconds * 44100);
    if (sparse) {
        std::filesystem::resize_file(path, 44 + frames * 4);
    } else {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        for (uint64_t i = 0; i < frames; ++i) {
            const auto s = int16_t(6000 * std::sin(double(i) * 0.06));
            out.write(reinterpret_cast<const char*>(&s), 2).write(reinterpret_cast<const char*>(&s), 2);
        }
    }
    EXPECT_TRUE(finishWav(file.c_str()));
    return file;
}

// An MP3 (LAME) of one second with the given ID3 tags; empty tags are left out.
inline std::string makeMp3(const std::filesystem::path& path, const std::string& title, const std::string& artist,
                           const std::string& genre = "")
{
    const std::filesystem::path wav = path.string() + ".source.wav.tmp";
    makeWav(wav, 1.0);
    std::string command = "lame --quiet -b 128";
    if (!title.empty())
        command += " --tt '" + title + "'";
    if (!artist.empty())
        command += " --ta '" + artist + "'";
    if (!genre.empty())
        command += " --tg '" + genre + "'";
    command += " '" + wav.string() + "' '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove(wav);
    return path.string();
}

// Saves a picture of the window to $MIXORA_SCREENSHOT_DIR/<name>.png when that is set.
inline void screenshot(QWidget* window, const char* name)
{
    const char* folder = std::getenv("MIXORA_SCREENSHOT_DIR");
    if (folder && *folder)
        window->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

}  // namespace searchfiles
