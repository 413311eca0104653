#include "resources/FirstRunRecords.h"

#include "resources/FirstRunMedia.h"
#include "resources/content/DemoSongs.h"

#include <cmath>
#include <cstring>

namespace {

// The media runtime drops the codec's first 2048 frames on decoding, so the music of a
// demo song reaches the deck that much early.
constexpr double DecodedLead = 2048.0 / 44100.0;

uint64_t barTime(double bpm, int bar)
{
    const double seconds = bar * 4.0 * 60.0 / bpm - DecodedLead;
    return seconds <= 0.0 ? 0 : static_cast<uint64_t>(std::llround(seconds * 1e7));
}

struct BankSlot {
    const char* name;  // as stored: cut to 16 characters where the bank shows it so
    const char* file;  // in SAMPLES
    double volume;
    double pitch;
};

// The slot files keep the spelling the banks have always had; three of the Vocals files
// are unpacked with other letter cases, which the sample loader matches without regard to
// case.
constexpr BankSlot DrumsSlots[kSampleSlots] = {
    {"BassDrum", "BassDrum.wav", 1.0, 1.0},
    {"Clap", "Clap.wav", 1.0, 1.0},
    {"ClosedHat", "ClosedHat.wav", 1.0, 1.0},
    {"OpenHat", "OpenHat.wav", 1.0, 1.0},
    {"Crash", "Crash.wav", 1.0, 1.0},
    {"Thud", "Thud.wav", 1.0, 1.0},
    {"PumpUpTheVolume", "PumpUpTheVolume.wav", 1.0, 1.0},
    {"TimeToLayDownSom", "TimeToLayDownSomeSeriousSound.wav", 1.0, 1.0},
};

constexpr BankSlot VocalsSlots[kSampleSlots] = {
    {"123_HitIt", "123_hitIt.wav", 1.0, 1.08},
    {"Bassss", "Bassss.wav", 0.54, 1.0},
    {"BreakItDown", "BreakItDown.wav", 0.46, 1.0},
    {"ComeOnYo", "ComeOnYo.wav", 0.56, 1.0},
    {"DigThis", "DigThis.wav", 1.0, 1.0},
    {"DropTheBass", "DropTheBass.wav", 1.0, 1.0},
    {"Go", "Go.wav", 1.0, 1.0},
    {"LetTheBassKick", "LetTheBassKick.wav", 1.5, 1.0},
};

}  // namespace

void makeDemoPlaylist(Playlist& list, const std::string& compressedFolder)
{
    std::memset(&list, 0, sizeof list);
    const DemoSections& at = DemoSongSections;
    for (int k = 0; k < 2; ++k) {
        const DemoSong& song = DemoSongs[k];
        PlaylistEntry& e = list.entries[k];
        e.present = 1;
        copyTextField(e.folder, sizeof e.folder, compressedFolder.c_str());
        copyTextField(e.path, sizeof e.path, (compressedFolder + song.fileName).c_str());
        copyTextField(e.title, sizeof e.title, song.title);
        copyTextField(e.artist, sizeof e.artist, song.artist);
        copyTextField(e.genre, sizeof e.genre, song.genre);
        e.duration = demoSongDuration(k);
        e.bpm = song.bpm;
        e.detectedBpm = song.bpm;
        e.bpmKnown = 1;
        e.regions[0][0] = 0;
        e.regions[0][1] = e.duration;
        const int loops[4] = {at.groove, at.lead, at.breakdown, at.drop};
        for (int r = 0; r < 4; ++r) {
            e.regions[r + 1][0] = barTime(song.bpm, loops[r]);
            e.regions[r + 1][1] = barTime(song.bpm, loops[r] + 4);
        }
    }
    list.count = 2;
}

const char* shippedBankFileName(ShippedBank which)
{
    return which == ShippedBank::Drums ? "Sample_Bank_Drums.sbl" : "Sample_Bank_Vocals.sbl";
}

void makeShippedBank(SampleBank& bank, ShippedBank which, const std::string& samplesFolder)
{
    std::memset(static_cast<void*>(&bank), 0, sizeof bank);
    const BankSlot* table = which == ShippedBank::Drums ? DrumsSlots : VocalsSlots;
    for (uint32_t k = 0; k < kSampleSlots; ++k) {
        const BankSlot& t = table[k];
        SampleSlot& s = bank.slots[k];
        const std::string file = t.file;
        copyTextField(s.sourcePath, sizeof s.sourcePath, (samplesFolder + file).c_str());
        copyTextField(s.name, sizeof s.name, t.name);
        copyTextField(s.rawPath, sizeof s.rawPath, (samplesFolder + file.substr(0, file.size() - 4) + ".raw").c_str());
        s.volume = t.volume;
        s.pan = 0.5;
        s.cutoff = 7000.0;
        s.resonance = 0.0;
        s.startPitch = t.pitch;
        s.endPitch = t.pitch;
        s.tiePitch = 1;
        s.filterType = 0;
    }
}
