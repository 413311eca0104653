#include "engine/ShellServices.h"
#include "ui/SavedControls.h"
#include "ui/Settings.h"

#include "engine/AudioDevices.h"
#include "engine/Deck.h"
#include "engine/ProgramFolder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_user.h"
#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

template <class T>
void put(Bytes& image, size_t offset, T value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

void putText(Bytes& image, size_t offset, const std::string& text)
{
    std::memcpy(image.data() + offset, text.data(), text.size());
}

// A fresh settings.dat written out from the table of defaults by hand, offset by offset.
Bytes expectedFreshImage()
{
    Bytes image(50720, 0);
    putText(image, 0x0508, musicFolder());
    put<uint32_t>(image, 0x0914, 44100);
    put<uint32_t>(image, 0x0918, 1);
    put<uint32_t>(image, 0x091C, 1);
    put<uint32_t>(image, 0x0920, 3);
    put<uint32_t>(image, 0x092C, 1);
    put<double>(image, 0x0930, 1.0);
    put<double>(image, 0x0948, 2.0);
    for (size_t offset : {0x0958, 0x095C, 0x0968, 0x096C, 0x0974, 0x0978, 0x097C, 0x09A0, 0x09A4, 0x09A8, 0x09AC,
                          0x09B0, 0x09B4, 0xC5C8, 0xC5DC, 0xC5E8, 0xC5EC, 0xC5F4, 0xC600, 0xC61C})
        put<uint32_t>(image, offset, 1);
    putText(image, 0x4DB8, "/");
    put<uint32_t>(image, 0x55B8, 8192);
    put<uint32_t>(image, 0x55BC, 8);
    const std::map<int, double> controls = {{31, 0.0}, {32, 0.66}, {33, 0.7},  {34, 0.5},  {35, 0.0},
                                            {36, 0.5}, {53, 1.0},  {54, 0.0},  {55, 1.0},  {56, 0.0},
                                            {57, 0.13}, {58, 0.13}, {59, 0.33}};
    for (auto [control, value] : controls)
        put<double>(image, 0x55C0 + 104 * control + 76, value);
    putText(image, 0xBDC0, programFolder() + "SAMPLES/");
    put<double>(image, 0xC5C0, 0.75);
    put<double>(image, 0xC5D4, 15.0);
    put<uint32_t>(image, 0xC5FC, 5);
    return image;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        shellServices.controlValue = nullptr;
        decks[0].autoStart = 1;
        decks[1].autoStart = 1;
    }
    void TearDown() override { shellServices.controlValue = nullptr; }
    std::filesystem::path file() const { return testsupport::homePath("settings.dat"); }
};

TEST_F(SettingsFile, FreshFileHoldsExactlyTheDefaults)
{
    loadSettings();
    Bytes written = readFile(file());
    Bytes expected = expectedFreshImage();
    ASSERT_EQ(written.size(), 50720u);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(int(written[i]), int(expected[i])) << "byte 0x" << std::hex << i;
    EXPECT_EQ(std::memcmp(&Settings, expected.data(), expected.size()), 0) << "memory holds what was written";
}

TEST_F(SettingsFile, StoreAndLoadRoundTrip)
{
    loadSettings();
    Settings.blockBytes = 16384;
    Settings.blockCount = 4;
    Settings.autoCrossSpeed = 22.0;
    Settings.headsetSyncMs = -12.5;
    std::strcpy(Settings.playlistFile, "/home/dj/PLAYLIST/Friday.mxp");
    Settings.filterMode[1] = 2;
    Settings.controls[36].value = 0.25;
    SettingsRecord stored = Settings;
    storeSettings();

    std::memset(&Settings, 0x5A, sizeof Settings);
    loadSettings();
    EXPECT_EQ(std::memcmp(&Settings, &stored, sizeof stored), 0);
    EXPECT_EQ(readFile(file()).size(), 50720u);
}

TEST_F(SettingsFile, StoreDerivesDeckAutoStart)
{
    loadSettings();
    decks[0].autoStart = 0;
    decks[1].autoStart = 0;
    storeSettings();
    EXPECT_EQ(Settings.enableDeckAutoStart, 0u);
    decks[1].autoStart = 1;
    storeSettings();
    Bytes written = readFile(file());
    uint32_t stored;
    std::memcpy(&stored, written.data() + 0xC5E8, 4);
    EXPECT_EQ(stored, 1u);
}

TEST_F(SettingsFile, ControlAreaHoldsOnlyTheThirteenValues)
{
    loadSettings();
    // Every control of the skin has a non-zero value; only thirteen may reach the file.
    shellServices.controlValue = [](int control) { return 0.2 + control / 1000.0; };
    storeSettings();
    Bytes written = readFile(file());
    const std::vector<int> saved = {31, 32, 33, 34, 35, 36, 53, 54, 55, 56, 57, 58, 59};
    for (int slot = 0; slot < 256; ++slot) {
        bool isSaved = std::find(saved.begin(), saved.end(), slot) != saved.end();
        for (int byte = 0; byte < 104; ++byte) {
            unsigned char b = written[0x55C0 + 104 * slot + byte];
            bool valueByte = byte >= 76 && byte <= 83;
            if (!(isSaved && valueByte)) {
                ASSERT_EQ(int(b), 0) << "slot " << slot << " byte " << byte;
            }
        }
        if (isSaved) {
            double value;
            std::memcpy(&value, written.data() + 0x55C0 + 104 * slot + 76, 8);
            EXPECT_DOUBLE_EQ(value, 0.2 + slot / 1000.0) << "slot " << slot;
        }
    }
}

TEST_F(SettingsFile, RestoreSetsPitchFadersAndArmsWhateverTheFileHolds)
{
    SettingsRecord record;
    setDefaultSettings(record);
    for (auto& slot : record.controls)
        slot.value = 0.9;
    std::map<int, double> set;
    restoreControlValues(record, [&set](int control, double value) { set[control] = value; });
    EXPECT_EQ(set.size(), 17u);
    for (int control : SavedControlNumbers)
        EXPECT_EQ(set[control], 0.9) << control;
    EXPECT_EQ(set[37], 0.5);
    EXPECT_EQ(set[38], 0.5);
    EXPECT_EQ(set[60], 0.0);
    EXPECT_EQ(set[61], 0.0);
}

TEST_F(SettingsFile, ShortFileFillsOnlyItsBytes)
{
    SettingsRecord record;
    setDefaultSettings(record);
    record.hoverSelect = 0;
    record.autoScanSpeed = 10;
    writeFile(file(), &record, 0x1000);  // up to the genre area
    loadSettings();
    EXPECT_EQ(Settings.autoScanSpeed, 10u);
    EXPECT_EQ(Settings.hoverSelect, 0u);
    EXPECT_EQ(Settings.popupHelp, 0u) << "later fields stay zero";
    EXPECT_EQ(Settings.blockBytes, 8192u) << "a zero block size is repaired";
    EXPECT_EQ(Settings.blockCount, 8u);
    EXPECT_EQ(readFile(file()).size(), 0x1000u) << "loading does not rewrite the file";
}

struct Corruption {
    const char* name;
    std::function<void(SettingsRecord&)> damage;
    std::function<bool(const SettingsRecord&)> repaired;
};

class CorruptedSettings : public SettingsFile, public ::testing::WithParamInterface<Corruption> {};

TEST_P(CorruptedSettings, AreRepairedFieldByField)
{
    SettingsRecord record;
    setDefaultSettings(record);
    record.hoverSelect = 0;  // a valid non-default choice that must survive the repair
    GetParam().damage(record);
    writeFile(file(), &record, sizeof record);
    loadSettings();
    EXPECT_TRUE(GetParam().repaired(Settings));
    EXPECT_EQ(Settings.hoverSelect, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptedSettings,
    ::testing::Values(
        Corruption{"ZeroBlockSize", [](auto& s) { s.blockBytes = 0; }, [](auto& s) { return s.blockBytes == 8192; }},
        Corruption{"BlockSizeNotInList", [](auto& s) { s.blockBytes = 5000; },
                   [](auto& s) { return s.blockBytes == 8192; }},
        Corruption{"OtherListedBlockSizeKept", [](auto& s) { s.blockBytes = 2048; },
                   [](auto& s) { return s.blockBytes == 2048; }},
        Corruption{"BlockCountOne", [](auto& s) { s.blockCount = 1; }, [](auto& s) { return s.blockCount == 8; }},
        Corruption{"BlockCountSeventeen", [](auto& s) { s.blockCount = 17; },
                   [](auto& s) { return s.blockCount == 8; }},
        Corruption{"BlockCountSixteenKept", [](auto& s) { s.blockCount = 16; },
                   [](auto& s) { return s.blockCount == 16; }},
        Corruption{"BufferSizeIndexBeyondList", [](auto& s) { s.bufferSizeIndex = 10; },
                   [](auto& s) { return s.bufferSizeIndex == 5; }},
        Corruption{"PendingBlockSizeNotInList", [](auto& s) { s.pendingBlockBytes = 77; },
                   [](auto& s) { return s.pendingBlockBytes == 0; }},
        Corruption{"MasterDeviceBeyondDevices", [](auto& s) { s.masterDevice = 40; },
                   [](auto& s) { return s.masterDevice == 1; }},
        Corruption{"LastPresentDeviceKept",
                   [](auto& s) { s.masterDevice = uint32_t(audioDeviceCount(AudioDeviceKind::Output)) + 1; },
                   [](auto& s) { return s.masterDevice == uint32_t(audioDeviceCount(AudioDeviceKind::Output)) + 1; }},
        Corruption{"MonitorDeviceBeyondDevices", [](auto& s) { s.monitorDevice = 0xFFFFFFFF; },
                   [](auto& s) { return s.monitorDevice == 0; }},
        Corruption{"AuxInDeviceBeyondDevices", [](auto& s) { s.auxInDevice = 9; },
                   [](auto& s) { return s.auxInDevice == 1; }},
        Corruption{"FilterModeBeyondList", [](auto& s) { s.filterMode[1] = 3; },
                   [](auto& s) { return s.filterMode[1] == 0; }},
        Corruption{"LoadCommitBeyondList", [](auto& s) { s.loadCommitMode = 7; },
                   [](auto& s) { return s.loadCommitMode == 1; }},
        Corruption{"CrossFadeSpeedNotANumber", [](auto& s) { s.autoCrossSpeed = std::nan(""); },
                   [](auto& s) { return s.autoCrossSpeed == 15.0; }},
        Corruption{"ControlValueOutOfRange", [](auto& s) { s.controls[34].value = 1e300; },
                   [](auto& s) { return s.controls[34].value == 0.5; }},
        Corruption{"SearchFolderWithoutNul", [](auto& s) { std::memset(s.searchFolder, 'x', sizeof s.searchFolder); },
                   [](auto& s) { return std::string(s.searchFolder) == "/"; }},
        Corruption{"PlaylistFileWithoutNul",
                   [](auto& s) { std::memset(s.playlistFile, 'x', sizeof s.playlistFile); },
                   [](auto& s) { return s.playlistFile[0] == 0; }},
        Corruption{"ExportFolderWithoutNul",
                   [](auto& s) { std::memset(s.exportFolder, 'x', sizeof s.exportFolder); },
                   [](auto& s) { return std::string(s.exportFolder) == musicFolder(); }},
        Corruption{"GenreAreaWithoutFinalNul",
                   [](auto& s) { std::memset(s.genreArea, 'g', sizeof s.genreArea); },
                   [](auto& s) { return s.genreArea[0] == 0; }},
        Corruption{"GenreCountBeyondTheNames", [](auto& s) { s.genreCount = 4000000000u; },
                   [](auto& s) {
                       // Walking that many names, as the genre list does, stays inside the area.
                       size_t at = 0;
                       for (uint32_t i = 0; i < s.genreCount; ++i) {
                           if (at >= sizeof s.genreArea)
                               return false;
                           at += strnlen(s.genreArea + at, sizeof s.genreArea - at) + 1;
                       }
                       return s.genreCount > 0;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, GarbageFileNeverCrashesAndYieldsUsableValues)
{
    std::vector<unsigned char> garbage(60000);
    uint32_t seed = 12345;
    for (auto& b : garbage) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<unsigned char>(seed >> 16);
    }
    writeFile(file(), garbage.data(), garbage.size());
    loadSettings();
    EXPECT_NE(std::find(std::begin(BlockSizeChoices), std::end(BlockSizeChoices), Settings.blockBytes),
              std::end(BlockSizeChoices));
    EXPECT_GE(Settings.blockCount, 2u);
    EXPECT_LE(Settings.blockCount, 16u);
    EXPECT_LE(Settings.bufferSizeIndex, 9u);
    EXPECT_LE(Settings.masterDevice, uint32_t(audioDeviceCount(AudioDeviceKind::Output)) + 1);
    EXPECT_LE(Settings.auxInDevice, uint32_t(audioDeviceCount(AudioDeviceKind::Input)) + 1);
    EXPECT_TRUE(std::memchr(Settings.searchFolder, 0, sizeof Settings.searchFolder));
    EXPECT_TRUE(std::memchr(Settings.lastSamplePath, 0, sizeof Settings.lastSamplePath));
    EXPECT_GE(double(Settings.autoCrossSpeed), 5.0);
    EXPECT_LE(double(Settings.autoCrossSpeed), 30.0);
}

TEST_F(SettingsFile, SettingsPathThatIsAFolderNeverBreaksTheRun)
{
    std::filesystem::create_directory(file());  // settings.dat can be neither read nor written
    testsupport::MessageLog log;
    loadSettings();
    EXPECT_EQ(Settings.blockBytes, 8192u);
    EXPECT_EQ(double(Settings.autoCrossSpeed), 15.0);
    Settings.blockCount = 3;
    storeSettings();  // fails again: told once only
    EXPECT_EQ(Settings.blockCount, 3u);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].title, " ERROR");
    EXPECT_EQ(log.heard[0].text, std::string(SettingsWriteFailure) + "\n\n" + file().string() +
                                     "\n\nA folder of that name is in the way");
    EXPECT_TRUE(std::filesystem::is_empty(file()));
}

// A full disk: the old settings.dat stays whole, the failure is told once, nothing is left
// beside it; once writes work again a later failure is told again.
TEST_F(SettingsFile, FullDiskKeepsTheOldFileWholeAndSaysSo)
{
    loadSettings();
    const Bytes before = readFile(file());
    testsupport::MessageLog log;
    Settings.autoCrossSpeed = 21.0;
    {
        testsupport::FileSizeLimit full(4096);
        storeSettings();
        storeSettings();
    }
    EXPECT_EQ(readFile(file()), before);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].title, " ERROR");
    EXPECT_EQ(log.heard[0].text, std::string(SettingsWriteFailure) + "\n\n" + file().string() +
                                     "\n\nThe file is larger than the system allows");
    int filesInHome = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(testsupport::testHome()))
        ++filesInHome;
    EXPECT_EQ(filesInHome, 1);

    storeSettings();
    EXPECT_EQ(readFile(file()).size(), SettingsFileBytes);
    double stored = 0;
    std::memcpy(&stored, readFile(file()).data() + offsetof(SettingsRecord, autoCrossSpeed), 8);
    EXPECT_EQ(stored, 21.0);
    {
        testsupport::FileSizeLimit full(4096);
        storeSettings();
    }
    EXPECT_EQ(log.heard.size(), 2u);
}

TEST(SettingsCommit, CopiesEveryByte)
{
    SettingsRecord from, to;
    std::memset(&from, 0, sizeof from);
    for (size_t i = 0; i < sizeof from; ++i)
        reinterpret_cast<unsigned char*>(&from)[i] = static_cast<unsigned char>(i * 7 + 3);
    std::memset(&to, 0, sizeof to);
    commitSettings(to, from);
    EXPECT_EQ(std::memcmp(&to, &from, sizeof to), 0);
}

}  // namespace
