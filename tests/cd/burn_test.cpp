// The burn dialog over the disc-image recorder: which recordings may be added, the space
// figures, staging in 37632-byte blocks, closing during a burn, erase, and a burnt disc
// read back through the disc-image drive.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "cd/BurnDialog.h"
#include "cd/BurnStaging.h"
#include "cd/CdDrive.h"
#include "cd/CdImageProvider.h"
#include "cd/CdRip.h"
#include "cd/CdWavOutput.h"
#include "cd/ImageDiscMaster.h"
#include "cd/StagedTracks.h"
#include "engine/PcmConvert.h"
#include "engine/WavFile.h"
#include "tests/cd/cd_fixture.h"
#include "tests/support/test_home.h"
#include "ui/UserDialogs.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> pcmPattern(size_t bytes, unsigned seed)
{
    std::vector<uint8_t> pcm(bytes);
    for (size_t i = 0; i < bytes; ++i)
        pcm[i] = uint8_t((i * (seed * 2 + 1) + (i >> 9) * seed) & 0xFF);
    return pcm;
}

// A recording of the recorder's format with `bytes` bytes of data.
std::string writeRecording(const std::string& name, size_t bytes, unsigned seed = 1)
{
    const std::string path = testsupport::homePath(name + ".wav").string();
    EXPECT_TRUE(createWav(path.c_str(), 44100, 16, 2));
    std::FILE* f = std::fopen(path.c_str(), "ab");
    const auto pcm = pcmPattern(bytes, seed);
    std::fwrite(pcm.data(), 1, pcm.size(), f);
    std::fclose(f);
    finishWav(path.c_str());
    return path;
}

struct Heard {
    std::string title;
    std::string text;
};

// Answers every question with `answer` and keeps what was said.
class Responder {
public:
    explicit Responder(int answer = 1)
        : scope_([this, answer](const UserDialogRequest& r) {
              heard.push_back({r.title, r.text});
              UserDialogReply reply;
              reply.answer = answer;
              return reply;
          })
    {
    }
    std::vector<Heard> heard;
    bool said(const std::string& title, const std::string& prefix = "") const
    {
        for (const Heard& h : heard)
            if (h.title == title && h.text.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

private:
    ScopedUserDialogResponder scope_;
};

QString labelText(const QWidget* dialog, int id)
{
    return controlById<QLabel>(dialog, id)->text();
}

QListWidget* list(const QWidget* dialog, int id)
{
    return controlById<QListWidget>(dialog, id);
}

std::string imageFolder()
{
    return testsupport::testHome() + "burner";
}

TEST(BurnDialog, RecordingsNeedAMegabyteOfDataAndAreAddedOnce)
{
    Responder responder;
    const std::string small = writeRecording("small", 1048575);
    const std::string enough = writeRecording("enough", 1048576);
    const std::string broken = testsupport::homePath("broken.wav").string();
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("not a wave file at all", f);
    std::fclose(f);
    BurnDialog dialog(nullptr, {small, enough, broken},
                      std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    QListWidget* available = list(&dialog, 1085);
    ASSERT_EQ(available->count(), 3);
    EXPECT_EQ(available->item(0)->text(), "small (1.00 Mb)");
    EXPECT_EQ(available->item(1)->text(), "enough (1.00 Mb)");
    EXPECT_EQ(available->item(2)->text(), "broken (0.00 Mb)");

    controlById<QPushButton>(&dialog, 7)->click();  // Select All
    controlById<QPushButton>(&dialog, 6)->click();  // Add
    controlById<QPushButton>(&dialog, 6)->click();  // and again
    QListWidget* toBurn = list(&dialog, 1086);
    ASSERT_EQ(toBurn->count(), 1);
    EXPECT_EQ(toBurn->item(0)->text(), "enough (1.00 Mb)");
    EXPECT_EQ(dialog.usedBytes(), 1048576.0);

    // Delete asks first; the space it frees comes back.
    controlById<QPushButton>(&dialog, 9)->click();
    controlById<QPushButton>(&dialog, 8)->click();
    EXPECT_TRUE(responder.said(" Delete Selected", "Delete Selected from the Burn List?"));
    EXPECT_EQ(toBurn->count(), 0);
    EXPECT_EQ(dialog.usedBytes(), 0.0);
    EXPECT_EQ(labelText(&dialog, 1131), "0.00 Mb");
}

TEST(BurnDialog, EightyMinuteDiscShowsItsSpace)
{
    Responder responder;
    const std::string rec = writeRecording("mix", 3 * 1048576);
    BurnDialog dialog(nullptr, {rec}, std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    EXPECT_EQ(list(&dialog, 1085)->count(), 1);
    EXPECT_EQ(labelText(&dialog, 1130), "702.83 Mb");
    EXPECT_EQ(dialog.totalBytes(), 359847.0 * 2048);
    list(&dialog, 1085)->item(0)->setSelected(true);
    controlById<QPushButton>(&dialog, 6)->click();
    EXPECT_EQ(labelText(&dialog, 1131), "3.00 Mb");
    EXPECT_EQ(labelText(&dialog, 1050), "699.83 Mb");
    const QComboBox* recorders = controlById<QComboBox>(&dialog, 1079);
    ASSERT_EQ(recorders->count(), 1);
    EXPECT_EQ(recorders->itemText(0), "VIRTUAL   CD-RW IMAGE RECORDER   1.0");
}

TEST(BurnDialog, ABurnerThatCannotOpenClosesTheDialogWithItsAdvice)
{
    Responder responder;
    const std::string blocker = testsupport::homePath("file").string();
    std::fclose(std::fopen(blocker.c_str(), "wb"));
    BurnDialog dialog(nullptr, {}, std::make_unique<ImageDiscMaster>(blocker + "/burner"));
    EXPECT_FALSE(dialog.ready());
    EXPECT_EQ(dialog.run(), QDialog::Rejected);
    ASSERT_EQ(responder.heard.size(), 1u);
    EXPECT_EQ(responder.heard[0].title, " ERROR");
    EXPECT_EQ(responder.heard[0].text.rfind("Could not open the IDiscMaster Interface, Make sure "
                                            "libburn is installed", 0),
              0u);
}

// The image recorder, counting what it is handed.
class CountingMaster : public ImageDiscMaster {
public:
    using ImageDiscMaster::ImageDiscMaster;
    std::vector<long> added;
    int tracksCreated = 0;
    bool createAudioTrack(long blocks) override
    {
        ++tracksCreated;
        return ImageDiscMaster::createAudioTrack(blocks);
    }
    bool addAudioTrackBlocks(const uint8_t* pcm, long bytes) override
    {
        added.push_back(bytes);
        return ImageDiscMaster::addAudioTrackBlocks(pcm, bytes);
    }
};

TEST(BurnStaging, WholeBlocksAreStagedAndTheRestIsLeftOut)
{
    const std::string rec = writeRecording("ten", 37632 * 10 + 1000);
    CountingMaster master(imageFolder());
    ASSERT_TRUE(master.open() && master.setActiveDiscMasterFormat());
    ASSERT_TRUE(master.setActiveDiscRecorder(master.enumDiscRecorders(16).at(0)));
    std::vector<int> progress;
    std::vector<std::string> status;
    int pumps = 0;
    const StagingHooks hooks{[&](int p) { progress.push_back(p); },
                             [&](const std::string& s) { status.push_back(s); },
                             [&] { ++pumps; }};
    EXPECT_EQ(stageBurnTracks(master, {{"ten (0.36 Mb)", rec}}, hooks), "");
    EXPECT_EQ(master.added, std::vector<long>(10, 37632));
    EXPECT_EQ(pumps, 1) << "the pump runs on blocks 0, 16, 32 ...";
    EXPECT_EQ(progress, (std::vector<int>{0, 100, 0}));
    EXPECT_EQ(status, std::vector<std::string>{" Staging Audio Track 01 : ten (0.36 Mb) , Please Wait ..."});
    ASSERT_TRUE(master.recordDisc(false, true));
    EXPECT_EQ(fs::file_size(master.binPath()), 37632u * 10);

    struct Case {
        const char* name;
        std::string path;
        const char* error;
    } failures[] = {
        {"missing", testsupport::homePath("gone.wav").string(),
         "Track could not be Staged, invalid source file"},
        {"short", writeRecording("short", 37631), "Insufficient Audio Blocks"},
    };
    for (const Case& c : failures) {
        CountingMaster fresh(testsupport::testHome() + c.name);
        fresh.open();
        fresh.setActiveDiscMasterFormat();
        fresh.setActiveDiscRecorder(fresh.enumDiscRecorders(16).at(0));
        EXPECT_EQ(stageBurnTracks(fresh, {{"a", rec}, {"b", c.path}, {"c", rec}}, hooks), c.error)
            << c.name;
        EXPECT_EQ(fresh.tracksCreated, 1) << c.name << ": staging stops at the failing track";
    }
}

TEST(BurnDialog, ClosingDuringABurnDoesNothing)
{
    Responder responder;
    const std::string rec = writeRecording("long", 37632 * 40);
    BurnDialog dialog(nullptr, {rec}, std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    dialog.show();
    list(&dialog, 1085)->item(0)->setSelected(true);
    controlById<QPushButton>(&dialog, 6)->click();
    bool triedWhileBurning = false;
    QTimer::singleShot(0, &dialog, [&] {
        triedWhileBurning = dialog.burning();
        dialog.close();
        controlById<QPushButton>(&dialog, 1)->click();
    });
    controlById<QPushButton>(&dialog, 1121)->click();
    EXPECT_TRUE(triedWhileBurning);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.ready());
    EXPECT_TRUE(responder.said(" SUCCESS", "Audio CD Complete !"));
    EXPECT_TRUE(controlById<QPushButton>(&dialog, 1)->isEnabled());
    controlById<QPushButton>(&dialog, 1)->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(BurnDialog, BurntRecordingsReadBackAsTheSamePcm)
{
    Responder responder;
    const std::vector<size_t> sizes = {37632 * 30 + 500, 37632 * 45};
    const std::string first = writeRecording("first", sizes[0], 3);
    const std::string second = writeRecording("second", sizes[1], 5);
    BurnDialog dialog(nullptr, {first, second}, std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    controlById<QPushButton>(&dialog, 7)->click();
    controlById<QPushButton>(&dialog, 6)->click();
    controlById<QPushButton>(&dialog, 1121)->click();
    ASSERT_TRUE(responder.said(" Burn Disc", "You are about to Stage and Burn"));
    ASSERT_TRUE(responder.said(" SUCCESS", "Audio CD Complete !"));
    EXPECT_EQ(labelText(&dialog, 1038), "");

    const std::string cue = imageFolder() + "/audio-cd.cue";
    cdInit(std::make_unique<CdImageProvider>(cue), AspiProviderImage);
    ASSERT_EQ(cdTocLastTrack(CdTocs[0]), 2);
    for (int track = 1; track <= 2; ++track) {
        const std::string path = testsupport::homePath("back" + std::to_string(track) + ".wav");
        CdWavOutput output(44100, 16, 2);
        ripCdTrack(0, track, path, output, [](int) { return 0; });
        WavReaderPtr wav = openWav(path.c_str());
        ASSERT_TRUE(wav);
        std::vector<uint8_t> back(wav->dataBytes);
        ASSERT_EQ(std::fread(back.data(), 1, back.size(), wav->file), back.size());
        // Whole blocks of the recording, through the same conversion a rip applies.
        auto original = pcmPattern(sizes[size_t(track - 1)], track == 1 ? 3 : 5);
        original.resize(original.size() / 37632 * 37632);
        ResamplerState state;
        EXPECT_EQ(back, convertAudio(original, EngineFormat, EngineFormat, 1.0, 1.0, state))
            << "track " << track;
    }

    // The written disc is no longer blank: burning again is refused until it is erased.
    dialog.refreshSpace();
    EXPECT_EQ(labelText(&dialog, 1130), "0.00 Mb");
    responder.heard.clear();
    controlById<QPushButton>(&dialog, 1121)->click();
    EXPECT_TRUE(responder.said(" WARNING", "The total size of the files to burn exceeds"));
    controlById<QPushButton>(&dialog, 1122)->click();
    EXPECT_TRUE(responder.said(" Erase Disc", "Are you sure you would like to Erase?"));
    EXPECT_TRUE(responder.said(" Erase Medium", "The Medium has been Erased"));
    EXPECT_TRUE(responder.said(" Erase Disc", "The Disc has been Erased"));
    EXPECT_FALSE(fs::exists(cue));
    dialog.refreshSpace();
    EXPECT_EQ(labelText(&dialog, 1130), "702.83 Mb");
}

TEST(BurnStaging, TheStagingFolderIsPrivateAndGoesAfterTheBurnWhateverWasPlantedBeforeIt)
{
    // Another user's traps at the names a staging folder used to have, all pointing at a
    // file of ours.
    const fs::path temp = testsupport::homePath("tmp");
    fs::create_directory(temp);
    struct TemporaryFolder {
        explicit TemporaryFolder(const fs::path& at) { setenv("TMPDIR", at.c_str(), 1); }
        ~TemporaryFolder() { unsetenv("TMPDIR"); }
    } useTemp(temp);
    const fs::path victim = testsupport::homePath("victim.txt");
    std::FILE* v = std::fopen(victim.c_str(), "wb");
    std::fputs("keep me", v);
    std::fclose(v);
    const fs::path planted = temp / ("mixora-burn-" + std::to_string(::getpid()));
    fs::create_directory_symlink(testsupport::testHome(), planted);
    fs::create_symlink(victim, testsupport::homePath("track01.raw"));

    std::string folder;
    {
        StagedTracks staged;
        ASSERT_TRUE(staged.createTrack());
        folder = staged.folder();
        EXPECT_EQ(fs::path(folder).parent_path(), temp);
        struct stat st;
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
        const std::vector<uint8_t> sector(CdSectorBytes, 0x5A);
        ASSERT_TRUE(staged.append(sector.data(), long(sector.size())));
        ASSERT_TRUE(staged.closeTrack());
        ASSERT_TRUE(staged.createTrack());  // a burn that ends with a track still open
        EXPECT_EQ(staged.folder(), folder);
    }
    EXPECT_FALSE(fs::exists(folder));
    std::FILE* in = std::fopen(victim.c_str(), "rb");
    char kept[16] = {};
    std::fread(kept, 1, sizeof kept - 1, in);
    std::fclose(in);
    EXPECT_STREQ(kept, "keep me");

    // A whole burn leaves nothing behind in the temporary folder but the traps.
    Responder responder;
    const std::string recording = writeRecording("burnt", 37632 * 30);
    BurnDialog dialog(nullptr, {recording}, std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    controlById<QPushButton>(&dialog, 7)->click();
    controlById<QPushButton>(&dialog, 6)->click();
    controlById<QPushButton>(&dialog, 1121)->click();
    ASSERT_TRUE(responder.said(" SUCCESS", "Audio CD Complete !"));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{planted});
}

TEST(BurnDialog, AnEmptyBurnListLetsTheRecorderDecide)
{
    Responder responder;
    BurnDialog dialog(nullptr, {}, std::make_unique<ImageDiscMaster>(imageFolder()));
    ASSERT_TRUE(dialog.ready());
    controlById<QPushButton>(&dialog, 1121)->click();
    EXPECT_TRUE(responder.said(" Burn Disc"));
    // A disc without tracks cannot exist; the image recorder refuses it.
    EXPECT_TRUE(responder.said(" ERROR", "RecordDisc Failed"));
    EXPECT_FALSE(fs::exists(imageFolder() + "/audio-cd.cue"));
}

}  // namespace

namespace {

TEST(BurnDialogLibburn, NoRecorderOnTheMachineClosesTheDialogWithItsMessage)
{
    if (fs::exists("/dev/sr0"))
        GTEST_SKIP() << "this machine has a CD drive";
    unsetenv("MIXORA_BURN_IMAGE");
    Responder responder;
    BurnDialog dialog(nullptr, {}, createDiscMaster());
    EXPECT_FALSE(dialog.ready());
    ASSERT_EQ(responder.heard.size(), 1u);
    EXPECT_EQ(responder.heard[0].title, " ERROR");
    EXPECT_EQ(responder.heard[0].text, "No CD/DVD Recording Devices were detected on your system");
}

}  // namespace
