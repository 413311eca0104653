#include "resources/FirstRunContent.h"

#include "engine/FileWrites.h"
#include "engine/ProgramFolder.h"
#include "library/PlaylistFile.h"
#include "resources/FirstRunMedia.h"
#include "resources/FirstRunRecords.h"
#include "resources/content/DemoSongs.h"
#include "sampler/PackedSamples.h"

#include <memory>
#include <span>
#include <string>

namespace {

// Writes the file whole or not at all, without a flush to the disk: deleting fts.000 makes
// all of it again. A file that cannot be written is left out, as every first-run file is.
void writeWhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    (void)replaceFile(path, bytes.data(), bytes.size(), false);
}

void writeBank(const std::string& home, ShippedBank which, const std::string& samples)
{
    SampleBank bank;
    makeShippedBank(bank, which, samples);
    writeWhole(home + shippedBankFileName(which),
               {reinterpret_cast<const std::uint8_t*>(&bank), sizeof bank});
}

}  // namespace

void writeFirstRunContent()
{
    const std::string home = programFolder();
    const std::string compressed = home + "COMPRESSED/";
    const std::string samples = home + "SAMPLES/";

    auto demo = std::make_unique<Playlist>();
    makeDemoPlaylist(*demo, compressed);
    ThePlaylist = *demo;
    setCurrentPlaylistFile(home + "PLAYLIST/Demo Playlist.mxp");
    writePlaylistFile(PlaylistFilePath, ThePlaylist);

    writeBank(home, ShippedBank::Drums, samples);
    writeBank(home, ShippedBank::Vocals, samples);

    for (int k = 0; k < 2; ++k)
        writeWhole(compressed + DemoSongs[k].fileName, demoSongResource(k));
    writeWhole(home + "Sync Metronome.wav", metronomeResource());

    const std::span<const std::uint8_t> archive = packedSampleResource();
    unpackSamples(archive.data(), archive.size(), samples);

    writeWhole(home + "fts.000", {});
}
