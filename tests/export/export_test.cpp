// Audio export through the Export Audio dialog: WAV conversion of a recording, the lower
// size limit, the name rule, MP3 with Stop and with the Info tag, WMA sample times, the
// missing encoder library, and the summaries and settings dialogs.
#include <gtest/gtest.h>

#include "engine/DeckLoader.h"
#include "engine/FileWrites.h"
#include "engine/Mp3Encoder.h"
#include "engine/ShellServices.h"
#include "engine/WavFile.h"
#include "export/ExportDialog.h"
#include "export/ExportWorker.h"
#include "tests/export/export_fixture.h"
#include "tests/support/export_folder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_home.h"
#include "ui/ExportFormats.h"
#include "ui/ExportSettingsDialogs.h"
#include "ui/FileLists.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

// What the worker's message pump does in a test.
std::function<void()> onPump;
// Stays installed as the pump hook for the whole test, while a test swaps onPump for a lambda with
// captures. An empty onPump makes pumping do nothing.
void testPump()
{
    if (onPump)
        onPump();
}

// Gives each test default settings, the "out" folder and a cleared export state, because Settings,
// ExportRun, the decks and the shell hooks are globals shared by all tests. A test usually loads
// Deck A, marks a selection, calls runExport and then looks at the message log and the folder.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaultSettings(Settings);
        // Comes after the defaults, since both work on the same Settings.
        folder = testsupport::useExportFolder(Settings, "out");
        shellServices.pumpMessages = testPump;
        onPump = nullptr;
        ExportRun = ExportRunState{};
    }
    void TearDown() override
    {
        shellServices.pumpMessages = nullptr;
        // The lambdas capture locals of the finished test by reference, so none may stay behind.
        onPump = nullptr;
        // MissingEncoderLibrary replaces this global name, and later MP3 exports need the real
        // one.
        Mp3LibraryFile = "libmp3lame.so.0";
        RecordingsList = RecordingsListRecord{};
    }

    // A deck selection of `frames` frames from frame 1000 of a sine.
    void selectOnDeck(LoadedDeck& loaded, uint32_t frames)
    {
        // Loop positions are bytes. 4002 lies in the middle of frame 1000, which begins at byte
        // 4000. With 30000 frames the end is 124002, so the length is still exactly 120000 bytes.
        // The deck must hold at least 1001 frames more than the selection, and it must be Deck A,
        // as the source is fixed below.
        loaded.deck.loopStart = 4000.0 + 2.0;  // not on a frame: the export starts on one
        loaded.deck.loopEnd = 4002.0 + frames * 4.0;
        Settings.exportSelectionMode = 1;
        Settings.exportSourceDeck = DeckA;
    }

    // Runs one export in the dialog with name and format.
    void runExport(const char* name, uint32_t format)
    {
        // Set before the dialog is built, so that it opens with this format.
        Settings.exportFormatIndex = format;
        ExportAudioDialog dialog(nullptr);
        // Lets an onPump lambda reach the dialog's buttons while the export is running.
        dialogInUse = &dialog;
        controlById<QLineEdit>(&dialog, 1065)->setText(QString::fromUtf8(name));
        // The click returns only when the export has ended, so the checks below see the final
        // state. Button 2 reads "Stop" in the meantime, and a pump callback can click it again
        // from inside this call.
        controlById<QPushButton>(&dialog, 2)->click();
        EXPECT_FALSE(ExportRun.busy);
        EXPECT_EQ(controlById<QPushButton>(&dialog, 2)->text(), "Export");
        EXPECT_EQ(controlById<QProgressBar>(&dialog, 1027)->value(), 0);
        dialogInUse = nullptr;
    }

    // Keeps the messages shown during the test as "title|text".
    MessageLog log;
    std::string folder;
    ExportAudioDialog* dialogInUse = nullptr;
};

}  // namespace

// Exports a listed recording instead of a deck selection, with rate, bit depth and channel count
// all reduced at once.
TEST_F(ExportTest, RecordingAsWav11025Hz8BitMono)
{
    const std::string recordings = testsupport::testHome() + "RECORDINGS/";
    fs::create_directories(recordings);
    const auto source = bytesOf(sine(44100 * 4));  // 705600 bytes
    writeWav(recordings + "Set One.wav", 44100, 16, 2, source);
    RecordingsList.count = 1;
    RecordingsList.present[0] = RecordingsList.selected[0] = 1;
    std::snprintf(RecordingsList.folder[0], 1024, "%s", recordings.c_str());
    std::snprintf(RecordingsList.name[0], 256, "Set One.wav");
    // Durations are in units of 100 ns: 40000000 is 4 seconds, the length of the sine above.
    RecordingsList.duration[0] = 40000000;
    // Mode 0 takes the source from the recordings list; selectOnDeck uses 1 for a deck.
    Settings.exportSelectionMode = 0;
    Settings.wavSampleRate = 11025;
    // Index 0 is 8-bit here and mono in the next setting, as the summary label confirms.
    Settings.wavBitDepthIndex = 0;
    Settings.wavChannelIndex = 0;

    {
        ExportAudioDialog dialog(nullptr);
        EXPECT_EQ(controlById<QLineEdit>(&dialog, 1065)->text(), "Set One");
        EXPECT_EQ(controlById<QLabel>(&dialog, 1016)->text(), "Set One  (Audio Recordings)");
        EXPECT_EQ(controlById<QLabel>(&dialog, 1015)->text(), "4.000 Seconds (0:04)");
        EXPECT_EQ(controlById<QLabel>(&dialog, 1038)->text(), " Summary:  WAV  /  11025Hz  /  8-Bit  /  MONO  ");
    }
    runExport("Set One Small", ExportWav);
    EXPECT_EQ(log.last(), " Export Complete|Audio has been Exported Successfully");

    WavReaderPtr out = openWav((folder + "Set One Small.wav").c_str());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format.samplesPerSec, 11025u);
    EXPECT_EQ(out->format.bitsPerSample, 8);
    EXPECT_EQ(out->format.channels, 1);
    EXPECT_EQ(out->dataOffset, 44u);
    // A quarter of the rate, half the sample size and half the channels make a sixteenth: 705600 /
    // 16 = 44100 bytes. The 2 bytes of tolerance leave room for rounding at the ends of the
    // conversion.
    EXPECT_NEAR(double(out->dataBytes), source.size() / 16.0, 2.0);
    // The size in the header matches the real file, with nothing after the data.
    EXPECT_EQ(fs::file_size(folder + "Set One Small.wav"), 44u + out->dataBytes);
}

// The default WAV settings equal the deck's own format, 44100 Hz 16-bit stereo, so the samples
// must pass through unconverted.
TEST_F(ExportTest, SelectionAsWavKeepsTheFramesAndStartsOnAFrame)
{
    LoadedDeck loaded(DeckA, sine(100000));
    selectOnDeck(loaded, 30000);
    runExport("Selection", ExportWav);
    const auto out = readFile(folder + "Selection.wav");
    // 30000 frames of 4 bytes. This must be an ASSERT, since the memcmp below reads that many
    // bytes. Its source offset of 2000 samples is frame 1000, the start rounded down from byte
    // 4002.
    ASSERT_EQ(out.size(), 44u + 120000u);
    // The selection itself, frame for frame.
    EXPECT_EQ(std::memcmp(out.data() + 44, loaded.pcm.data() + 2000, 120000), 0);
}

// The limit applies to the source, whatever the format: 16383 frames are 65532 bytes, and one more
// frame would reach 65536. The refusal is silent, with neither a file nor a message.
TEST_F(ExportTest, SourceUnder65536BytesExportsNothing)
{
    LoadedDeck loaded(DeckA, sine(100000));
    selectOnDeck(loaded, 16383);  // 65532 bytes
    for (uint32_t format : {ExportWav, ExportMp3, ExportWma})
        runExport("Short", format);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(log.heard.empty());
}

TEST_F(ExportTest, NameRule)
{
    LoadedDeck loaded(DeckA, sine(20000));
    // 68000 bytes, above the lower size limit, so that only the name can stop the export.
    selectOnDeck(loaded, 17000);
    for (const char* bad : {"a.b", "mix/2", "", "tune!"}) {
        SCOPED_TRACE(bad);
        // Without this, the message of the previous bad name would satisfy the check.
        log.heard.clear();
        runExport(bad, ExportWav);
        EXPECT_EQ(log.last(), "Invalid Name|Invalid Name!\n\nPlease Enter a Name containing\nAlphanumeric Characters");
    }
    EXPECT_TRUE(fs::is_empty(folder));
    // Spaces count as valid characters, so a name made of nothing else passes while the empty one
    // does not.
    runExport("   ", ExportWav);
    EXPECT_TRUE(fs::exists(folder + "   .wav"));
    runExport("Mix_2 - Live", ExportWav);
    EXPECT_TRUE(fs::exists(folder + "Mix_2 - Live.wav"));
}

// Stops an export from inside its own message pump and decodes what is left. The file keeps its
// final name and holds the audio encoded up to the stop.
TEST_F(ExportTest, StoppedMp3IsAPlayableFile)
{
    LoadedDeck loaded(DeckA, sine(44100 * 20));
    selectOnDeck(loaded, 44100 * 19);
    int pumps = 0;
    bool stopShown = false;
    onPump = [&] {
        // Read before the click below, because stopping changes the buttons back.
        stopShown = controlById<QPushButton>(dialogInUse, 2)->text() == "Stop" &&
                    !controlById<QPushButton>(dialogInUse, 1)->isEnabled();
        // Equality, not "at least", so that Stop is clicked once even if more pumps follow.
        if (++pumps == 3)
            controlById<QPushButton>(dialogInUse, 2)->click();  // Stop
    };
    runExport("Stopped", ExportMp3);
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(log.last(), " Abort Export|Export Aborted Successfully");
    // Pumps at chunks 1, 11 and 21: Stop after the third leaves 21 chunks of 1152 frames.
    const int64_t frames = decodedFrames(folder + "Stopped.mp3");
    // 21 chunks are 24192 frames; the bounds of 23040 and 26496 leave room for the encoder's delay
    // and padding.
    EXPECT_GE(frames, 20 * 1152);
    EXPECT_LE(frames, 23 * 1152);
}

// Each format onto a full disk: the message names the file and the reason, no success is
// claimed, an older file of the same name stays whole and the unfinished file is gone.
TEST_F(ExportTest, FullDiskKeepsTheOlderFileAndLeavesNothingUnfinished)
{
    LoadedDeck loaded(DeckA, sine(44100 * 22));
    // 20 seconds are 3528000 bytes as WAV, about 480000 as MP3 at 192 kBps and about 320000 as WMA
    // at 128, so every format runs into the limit of 200000 bytes part of the way through.
    selectOnDeck(loaded, 44100 * 20);
    for (uint32_t format : {ExportWav, ExportMp3, ExportWma}) {
        const std::string extension = format == ExportMp3 ? ".mp3" : format == ExportWma ? ".wma" : ".wav";
        SCOPED_TRACE(extension);
        const std::string path = folder + "Mix" + extension;
        // WAV content even under the other extensions: the older file is only compared byte for
        // byte, never decoded.
        writeWav(path, 44100, 16, 2, std::vector<uint8_t>(1000, 7));
        const auto older = readFile(path);
        log.heard.clear();
        {
            // Stands in for the full disk; writes past the limit fail with EFBIG, the reason
            // expected in the message. The scope ends before the checks, so the limit is lifted by
            // then.
            testsupport::FileSizeLimit full(200000);
            runExport("Mix", format);
        }
        EXPECT_EQ(log.last(), std::string(" ERROR|") + exportFailureText(path, EFBIG));
        // One message in total: the error is not followed by a report of success.
        EXPECT_EQ(log.heard.size(), 1u);
        EXPECT_EQ(readFile(path), older);
        EXPECT_FALSE(fs::exists(unfinishedPath(path)));
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++files;
    // The three older files and nothing else, under any name.
    EXPECT_EQ(files, 3);
}

// An export killed half-way leaves its clearly marked unfinished WAV, valid up to its
// last chunk, and the deck loader takes it.
TEST_F(ExportTest, KilledWavExportLeavesAFileTheDeckLoads)
{
    LoadedDeck loaded(DeckA, sine(44100 * 10));
    selectOnDeck(loaded, 44100 * 8);
    // The least that exportWorker needs in place of a dialog: a name, and no display. The child
    // process can then run the worker without opening a window.
    struct Host : ExportHost {
        std::string exportName() override { return "Killed"; }
        void focusName() override {}
        void enterExporting() override {}
        void leaveExporting() override {}
        void showProgress(int) override {}
        QWidget* messageOwner() override { return nullptr; }
    };
    // The export runs in a child, because SIGKILL ends the whole process. The child inherits the
    // loaded deck and the settings, and no destructor or buffer flush tidies up after the kill, so
    // the parent finds just what had already reached the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int pumps = 0;
        onPump = [&] {
            // The pump comes before its chunk is written, so at the fifth pump four are complete.
            if (++pumps == 5)
                raise(SIGKILL);  // four chunks are in the file
        };
        Host host;
        exportWorker(ExportWav, host);
        // Reached only if the export ends without the kill; the normal exit then fails the
        // WIFSIGNALED check. _exit also keeps the child from going on with the remaining tests.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string path = folder + "Killed (unfinished).wav";
    EXPECT_FALSE(fs::exists(folder + "Killed.wav"));
    WavReaderPtr wav = openWav(path.c_str());
    ASSERT_TRUE(wav);
    // The header already counts the four chunks, so it has to be brought up to date during the
    // export and not just at its end.
    EXPECT_EQ(wav->dataBytes, 4u * WavChunkBytes);
    // Closes the reader before the deck loads the same file.
    wav.reset();

    loadDeck(decks[DeckB], path.c_str(), DeckB);
    EXPECT_EQ(decks[DeckB].loadComplete.load(), 1u);
    EXPECT_EQ(decks[DeckB].pcmBytes.load(), 4u * WavChunkBytes + 4u);  // with the loader's spare frame
    // Deck B was filled by the loader, not by LoadedDeck, so its buffers have to be released by
    // hand.
    freeDeckBuffers(decks[DeckB]);
}

// The setting adds an Info tag and leaves the encoding itself alone. This is checked first in the
// encoder configuration, then in two files exported from the same selection.
TEST_F(ExportTest, VariableBitRateChangesOnlyTheTag)
{
    Settings.mp3VariableBitRate = 0;
    const BE_CONFIG plain = mp3ExportConfig(Settings);
    Settings.mp3VariableBitRate = 1;
    const BE_CONFIG tagged = mp3ExportConfig(Settings);
    const auto* a = reinterpret_cast<const uint8_t*>(&plain);
    const auto* b = reinterpret_cast<const uint8_t*>(&tagged);
    // Compares the structures byte by byte. The flag goes from 0 to 1, which in little-endian
    // order changes its first byte alone. Since everything else must match, the checks on plain
    // below hold for tagged as well, including bEnableVBR staying 0.
    for (size_t i = 0; i < sizeof(BE_CONFIG); ++i)
        EXPECT_EQ(a[i] != b[i], i == offsetof(BE_CONFIG, bWriteVBRHeader)) << i;
    EXPECT_EQ(plain.dwBitrate, 192u);
    EXPECT_EQ(plain.nPreset, 12);
    EXPECT_EQ(plain.bEnableVBR, 0);
    EXPECT_EQ(plain.dwStructSize, 331u);

    LoadedDeck loaded(DeckA, sine(44100 * 3));
    selectOnDeck(loaded, 44100 * 2);
    Settings.mp3VariableBitRate = 0;
    runExport("Plain", ExportMp3);
    Settings.mp3VariableBitRate = 1;
    runExport("Tagged", ExportMp3);
    const auto plainFile = readFile(folder + "Plain.mp3");
    const auto taggedFile = readFile(folder + "Tagged.mp3");
    // Must hold before the subtraction below, which would otherwise wrap around.
    ASSERT_GT(taggedFile.size(), plainFile.size());
    // One frame more in front, holding the Info tag; the audio frames are the same bytes.
    const size_t extra = taggedFile.size() - plainFile.size();
    const std::string first(taggedFile.begin(), taggedFile.begin() + extra);
    EXPECT_NE(first.find("Info"), std::string::npos);
    EXPECT_TRUE(std::equal(plainFile.begin(), plainFile.end(), taggedFile.begin() + extra));
    // A frame sync byte comes first, so the plain file starts directly with audio.
    EXPECT_EQ(plainFile[0], 0xFF);
    // A 192 kBps frame at 44100 Hz has about 626 bytes, so 400 bytes stay within the first frame,
    // where the tag would be.
    EXPECT_EQ(std::string(plainFile.begin(), plainFile.begin() + 400).find("Info"), std::string::npos);
    EXPECT_GT(decodedFrames(folder + "Tagged.mp3"), 44100 * 2 - 2048);
}

TEST_F(ExportTest, MissingEncoderLibrary)
{
    LoadedDeck loaded(DeckA, sine(44100));
    // 160000 bytes, well above the lower size limit, so the missing library is what ends the
    // export.
    selectOnDeck(loaded, 40000);
    Mp3LibraryFile = "libmp3lame-not-here.so.0";
    runExport("NoLame", ExportMp3);
    EXPECT_EQ(log.last(), std::string(" Error|") + Mp3LibraryMissingText);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ExportTest, WmaChunksAreWrittenAtTheirSampleTimes)
{
    LoadedDeck loaded(DeckA, sine(44100 * 3));
    // 12 chunks take 393216 bytes, which leaves 6784 bytes, or 1696 frames, for the thirteenth.
    selectOnDeck(loaded, 100000);  // 400000 bytes: 12 full chunks and a short one
    Settings.wmaBitrateIndex = 0;
    std::vector<std::pair<uint32_t, int64_t>> seen;
    // Records the state before the current chunk is counted: the first entry is chunk 0 at time 0,
    // the second chunk 3 at 5572788.
    onPump = [&] { seen.emplace_back(ExportRun.chunk, ExportRun.sampleTime); };
    runExport("Timed", ExportWma);
    ASSERT_EQ(seen.size(), 5u);  // chunks 1, 4, 7, 10, 13
    for (const auto& [chunk, time] : seen) {
        EXPECT_EQ(chunk % 3, 0u);
        EXPECT_EQ(time, int64_t(chunk) * 1857596);
    }
    // The time moves by a full step even for the short chunk, so it ends at 24148748, beyond the
    // selection's real length of about 22675737.
    EXPECT_EQ(ExportRun.sampleTime, 13 * 1857596);  // the short last chunk steps too
    const int64_t frames = decodedFrames(folder + "Timed.wma");
    // The codec works in blocks, so the decoded length may differ a little from the 100000 frames
    // put in.
    EXPECT_GT(frames, 100000 - 4096);
    EXPECT_LT(frames, 100000 + 4096);
}

TEST_F(ExportTest, ShortSelectionDoesNotOpenTheDialog)
{
    LoadedDeck loaded(DeckA, sine(44100));
    loaded.deck.loopStart = 4000;
    // 17636 bytes are 4409 frames, one short of a tenth of a second.
    loaded.deck.loopEnd = 4000 + 17636;  // 0.09998 s
    EXPECT_EQ(exportDeckSelection(nullptr, DeckA), 0);
    EXPECT_EQ(log.last(), " Cannot Export|There is no Selection to Export!");
    // The source label is set even though the export is refused.
    EXPECT_EQ(std::string(Settings.exportSourceLabel), "Deck 1 - Wave Selection");
}

TEST_F(ExportTest, SummariesAndCloseKeepsTheFormat)
{
    EXPECT_EQ(exportSummary(ExportMp3, Settings), " Summary:  MPEG Layer III (MP3) / 192 kBps");
    EXPECT_EQ(exportSummary(ExportWma, Settings), " Summary:  Windows Media Audio (WMA) / 128 kBps");
    EXPECT_EQ(exportSummary(ExportWav, Settings), " Summary:  WAV  /  44100Hz  /  16-Bit  /  STEREO");
    // In units of 100 ns this is 187 seconds, or 3 minutes and 7 seconds.
    EXPECT_EQ(exportDurationText(1870000000), "187.000 Seconds (3:07)");

    LoadedDeck loaded(DeckA, sine(44100));
    selectOnDeck(loaded, 40000);
    ExportAudioDialog dialog(nullptr);
    EXPECT_EQ(controlById<QLineEdit>(&dialog, 1065)->text(), "Test Track");
    auto* format = controlById<QComboBox>(&dialog, 1018);
    format->setCurrentIndex(2);
    EXPECT_EQ(controlById<QLabel>(&dialog, 1038)->text(), " Summary:  Windows Media Audio (WMA) / 128 kBps");
    // Choosing a format updates the summary at once, but the setting keeps its old value until the
    // dialog is closed with button 1.
    EXPECT_EQ(Settings.exportFormatIndex, 0u);
    controlById<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(Settings.exportFormatIndex, 2u);
    EXPECT_EQ(dialog.result(), 1);

    // A track of a type with a longer extension is named without all of it.
    setDeckPath(loaded.deck, "/music/Tokyo Nights.flac");
    // Cutting a fixed four characters, enough for ".wav", would leave "Tokyo Nights." with its
    // dot. A second dialog is built because the first one is already closed.
    ExportAudioDialog again(nullptr);
    EXPECT_EQ(controlById<QLineEdit>(&again, 1065)->text(), "Tokyo Nights");
}

// The four rate checks build on each other through Settings: a template is stored immediately,
// typed or stepped rates only on OK, and rates outside the range are pulled to its ends.
TEST_F(ExportTest, WavSettingsTemplateStepsAndOk)
{
    {
        WavSettingsDialog dialog(nullptr);
        auto* rate = controlById<QLineEdit>(&dialog, 1071);
        EXPECT_EQ(rate->text(), "44100");
        dialog.chooseTemplate(11);  // 22050 Hz 8-bit mono, stored at once
        EXPECT_EQ(Settings.wavSampleRate, 22050u);
        EXPECT_EQ(Settings.wavBitDepthIndex, 0u);
        EXPECT_EQ(Settings.wavChannelIndex, 0u);
        // One step is 100 Hz and changes only the text field, so the later Cancel drops it.
        dialog.stepRate(+1);
        EXPECT_EQ(rate->text(), "22150");
        EXPECT_EQ(controlById<QComboBox>(&dialog, 1069)->currentIndex(), 0);
        rate->setText("99999");
        dialog.reject();  // Cancel stores nothing more
    }
    // Still the template's rate: neither 22150 nor 99999 was stored.
    EXPECT_EQ(Settings.wavSampleRate, 22050u);
    {
        WavSettingsDialog dialog(nullptr);
        controlById<QLineEdit>(&dialog, 1071)->setText("99999");
        controlById<QComboBox>(&dialog, 1070)->setCurrentIndex(1);
        controlById<QPushButton>(&dialog, 1)->click();
    }
    // 99999 is limited to the highest rate when OK stores it.
    EXPECT_EQ(Settings.wavSampleRate, 88200u);
    EXPECT_EQ(Settings.wavChannelIndex, 1u);
    {
        WavSettingsDialog dialog(nullptr);
        controlById<QLineEdit>(&dialog, 1071)->setText("2050");
        // The first click would go from 2050 to 1950 but stops at 2000, and the other two stay
        // there.
        for (int i = 0; i < 3; ++i)
            dialog.findChild<QToolButton*>("down")->click();
        EXPECT_EQ(controlById<QLineEdit>(&dialog, 1071)->text(), "2000");
    }
}

// Makes the same changes twice, first with Cancel and then with OK, so the only difference is how
// the dialog was closed.
TEST_F(ExportTest, Mp3AndWmaSettingsStoreOnOkOnly)
{
    {
        Mp3SettingsDialog dialog(nullptr);
        controlById<QComboBox>(&dialog, 1076)->setCurrentIndex(4);
        controlById<QCheckBox>(&dialog, 1077)->setChecked(true);
        dialog.reject();
    }
    // The defaults, index 3 being the 192 kBps of the MP3 summary.
    EXPECT_EQ(Settings.mp3BitrateIndex, 3u);
    EXPECT_EQ(Settings.mp3VariableBitRate, 0u);
    {
        Mp3SettingsDialog dialog(nullptr);
        controlById<QComboBox>(&dialog, 1076)->setCurrentIndex(4);
        controlById<QCheckBox>(&dialog, 1077)->setChecked(true);
        controlById<QPushButton>(&dialog, 1)->click();
    }
    EXPECT_EQ(Settings.mp3BitrateIndex, 4u);
    EXPECT_EQ(Settings.mp3VariableBitRate, 1u);
    {
        WmaSettingsDialog dialog(nullptr);
        // Control number 1076 is the bit rate list in both dialogs, but here index 1 is the WMA
        // default of 128 kBps.
        EXPECT_EQ(controlById<QComboBox>(&dialog, 1076)->currentIndex(), 1);
        controlById<QComboBox>(&dialog, 1076)->setCurrentIndex(0);
        controlById<QPushButton>(&dialog, 1)->click();
    }
    EXPECT_EQ(Settings.wmaBitrateIndex, 0u);
}

TEST_F(ExportTest, ChangeChoosesTheFolder)
{
    LoadedDeck loaded(DeckA, sine(44100));
    selectOnDeck(loaded, 40000);
    const std::string target = testsupport::testHome() + "elsewhere";
    fs::create_directories(target);
    ExportAudioDialog dialog(nullptr);
    QString title;
    // Queued before the click, because the click opens a modal chooser and does not return until
    // it is closed. The timer fires inside the chooser's own event loop.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(chooser);
        title = chooser->windowTitle();
        chooser->setDirectory(QString::fromStdString(target));
        chooser->selectFile(QString::fromStdString(target));
        // accept is a protected slot of QFileDialog, so it is called by name.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QTimer fallback;
    // If the lambda above leaves the chooser open, this rejects it after 5 seconds, so the test
    // fails instead of hanging.
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (auto* stray = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            stray->reject();
    });
    fallback.start(5000);
    controlById<QPushButton>(&dialog, 1000)->click();
    EXPECT_EQ(title, "CHOOSE A FOLDER FOR EXPORT");
    // The folder is stored with a trailing slash, which the chosen path did not have.
    EXPECT_EQ(std::string(Settings.exportFolder), target + "/");
    EXPECT_EQ(controlById<QLineEdit>(&dialog, 1066)->text().toStdString(), target + "/");
}
