#include "app/SettingsPanel.h"

#include "engine/Deck.h"
#include "engine/EngineFlags.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "engine/ShellServices.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_home.h"
#include "ui/SavedControls.h"
#include "ui/Settings.h"
#include "ui/UserDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <vector>

using testsupport::clickControl;
using testsupport::ModalDriver;

namespace {

void choose(QDialog* panel, int list, int index) { controlById<QComboBox>(panel, list)->setCurrentIndex(index); }

class SettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shellServices.controlValue = nullptr;
        loadSettings();
        RestartNeeded = false;
        AudioRestartRequested = 0;
        Recorder.recording = false;
        decks[0].autoStart = 1;
        decks[1].autoStart = 1;
        std::filesystem::remove(testsupport::homePath("settings.dat"));
    }
    void TearDown() override
    {
        AudioRestartRequested = 0;
        Recorder.recording = false;
    }

    // Opens the panel, runs `act` on it, then presses the control `finish` (OK 1133,
    // Cancel 1000, or 0 for the close box).
    void runPanel(const std::function<void(QDialog*)>& act, int finish)
    {
        ModalDriver driver([&](QDialog* panel) {
            act(panel);
            if (finish)
                clickControl(panel, finish);
            else
                testsupport::pressCloseBox(panel);
        });
        settingsPanel(nullptr);
        ASSERT_TRUE(driver.acted);
        ASSERT_FALSE(driver.strayRejected);
    }

    static void typeSpeed(QDialog* panel, const char* text)
    {
        auto* edit = controlById<QLineEdit>(panel, 1140);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }


    static uint32_t storedU32(size_t offset)
    {
        std::ifstream in(testsupport::homePath("settings.dat"), std::ios::binary);
        in.seekg(std::streamoff(offset));
        uint32_t value = 0;
        in.read(reinterpret_cast<char*>(&value), 4);
        return value;
    }
};

TEST_F(SettingsPanelTest, ShowsTheTemplate)
{
    QString caption, tab, speed;
    std::vector<QString> boxes;
    int filterEntries = 0, countIndex = -1, masterIndex = -1;
    QString firstFilter, firstSize;
    runPanel(
        [&](QDialog* panel) {
            caption = panel->windowTitle();
            tab = controlById<QTabWidget>(panel, 1134)->tabText(0);
            speed = controlById<QLineEdit>(panel, 1140)->text();
            for (int id : {1135, 1138, 1143, 1152, 1154, 1155, 1147, 1148, 1149, 1151, 1139, 1142})
                boxes.push_back(controlById<QCheckBox>(panel, id)->text());
            auto* filter = controlById<QComboBox>(panel, 1136);
            filterEntries = filter->count();
            firstFilter = filter->itemText(0);
            firstSize = controlById<QComboBox>(panel, 1146)->itemText(0);
            countIndex = controlById<QComboBox>(panel, 1145)->currentIndex();
            masterIndex = controlById<QComboBox>(panel, 1144)->currentIndex();
        },
        1000);
    EXPECT_EQ(caption, " Mixora Settings Panel");
    EXPECT_EQ(tab, "General");
    EXPECT_EQ(speed, "15");
    EXPECT_EQ(boxes.front(), "Enable Background");
    EXPECT_EQ(boxes[4], "Cue Region '1' Start On Load");
    EXPECT_EQ(filterEntries, 3);
    EXPECT_EQ(firstFilter, "Low Pass ");
    EXPECT_EQ(firstSize, " 1024");
    EXPECT_EQ(countIndex, 6) << "8 blocks is entry \" 8\"";
    EXPECT_EQ(masterIndex, 1) << "Wave Mapper";
}

struct SpeedCase {
    const char* typed;
    double stored;
};

class CrossFadeSpeed : public SettingsPanelTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CrossFadeSpeed, IsClampedOnOk)
{
    runPanel([&](QDialog* panel) { typeSpeed(panel, GetParam().typed); }, 1133);
    EXPECT_EQ(double(Settings.autoCrossSpeed), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossFadeSpeed,
                         ::testing::Values(SpeedCase{"45", 30.0}, SpeedCase{"2", 5.0}, SpeedCase{"junk", 5.0},
                                           SpeedCase{"22", 22.0}, SpeedCase{"12.7", 12.7}));

TEST_F(SettingsPanelTest, SpinStaysWithinFiveToThirty)
{
    QStringList seen;
    runPanel(
        [&](QDialog* panel) {
            auto* edit = controlById<QLineEdit>(panel, 1140);
            auto arrows = controlById(panel, 1141)->findChildren<QToolButton*>();
            QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
            typeSpeed(panel, "29");
            QTest::mouseClick(up, Qt::LeftButton);
            seen << edit->text();
            QTest::mouseClick(up, Qt::LeftButton);
            seen << edit->text();
            typeSpeed(panel, "6");
            QTest::keyClick(edit, Qt::Key_Down);  // arrow keys step too
            seen << edit->text();
            QTest::keyClick(edit, Qt::Key_Down);
            seen << edit->text();
            typeSpeed(panel, "abc");
            QTest::mouseClick(up, Qt::LeftButton);
            seen << edit->text();
        },
        1000);
    EXPECT_EQ(seen, QStringList({"30", "30", "5", "5", "5"}));
    EXPECT_EQ(double(Settings.autoCrossSpeed), 15.0) << "Cancel keeps the old speed";
}

struct RestartCase {
    const char* name;
    std::function<void(QDialog*)> change;
    bool recording;
    bool restart;
};

class AudioRestart : public SettingsPanelTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(AudioRestart, IsRequestedOnlyForAudioChangesWhileNotRecording)
{
    Recorder.recording = GetParam().recording;
    runPanel(GetParam().change, 1133);
    EXPECT_EQ(AudioRestartRequested.load() != 0, GetParam().restart);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioRestart,
    ::testing::Values(
        RestartCase{"Unchanged", [](QDialog*) {}, false, false},
        RestartCase{"NonAudioOptionOnly", [](QDialog* p) { clickControl(p, 1152); choose(p, 1137, 2); }, false, false},
        RestartCase{"NumberOfBuffers", [](QDialog* p) { choose(p, 1145, 2); }, false, true},
        RestartCase{"BufferSize", [](QDialog* p) { choose(p, 1146, 9); }, false, true},
        RestartCase{"NotFullDuplex", [](QDialog* p) { clickControl(p, 1155); }, false, true},
        RestartCase{"MasterDevice", [](QDialog* p) { choose(p, 1144, 0); }, false, true},
        RestartCase{"MonitorDevice", [](QDialog* p) { choose(p, 1150, 1); }, false, true},
        RestartCase{"AuxInDevice", [](QDialog* p) { choose(p, 1153, 0); }, false, true},
        RestartCase{"NumberOfBuffersWhileRecording", [](QDialog* p) { choose(p, 1145, 2); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsPanelTest, ChoicesAreStoredEvenWhileRecording)
{
    Recorder.recording = true;
    runPanel([](QDialog* p) { choose(p, 1145, 2); choose(p, 1146, 9); }, 1133);
    EXPECT_EQ(AudioRestartRequested.load(), 0u);
    EXPECT_EQ(Settings.blockCount, 4u);
    EXPECT_EQ(Settings.bufferSizeIndex, 9u);
    EXPECT_EQ(Settings.pendingBlockBytes, 32768u);
    EXPECT_EQ(Settings.blockBytes, 8192u) << "the block size in use stays";
    EXPECT_EQ(storedU32(0x55BC), 4u);
}

TEST_F(SettingsPanelTest, OkCommitsTheDraftAndPushesRenderOptions)
{
    runPanel(
        [](QDialog* p) {
            clickControl(p, 1147);
            clickControl(p, 1142);
            choose(p, 1136, 1);
        },
        1133);
    EXPECT_EQ(Settings.masterEqOff, 1u);
    EXPECT_EQ(Settings.invertPhaser[1], 1u);
    EXPECT_EQ(Settings.filterMode[0], 1u);
    EXPECT_EQ(mixer.masterEqOff.load(), 1u);
    EXPECT_EQ(mixer.invertPhaser[1].load(), 1u);
    EXPECT_EQ(mixer.filterMode[0].load(), 1u);
    EXPECT_EQ(storedU32(0xC608), 1u);
}

TEST_F(SettingsPanelTest, DeckAnimationClickedTwiceStillShowsTheRestartMessage)
{
    std::vector<UserDialogRequest> messages;
    ScopedUserDialogResponder responder([&](const UserDialogRequest& r) {
        messages.push_back(r);
        return UserDialogReply{};
    });
    runPanel([](QDialog* p) { clickControl(p, 1151); clickControl(p, 1151); }, 1133);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, UserDialogKind::Message);
    EXPECT_EQ(messages[0].title, " Changes Require Restart");
    EXPECT_EQ(messages[0].text, "Some changes that you have made require you to restart Mixora\n\nTo Restart, Close the "
                                "program and run it again");
    EXPECT_FALSE(RestartNeeded);
    EXPECT_EQ(Settings.disableDeckAnimation, 0u);

    messages.clear();
    runPanel([](QDialog*) {}, 1133);
    EXPECT_TRUE(messages.empty()) << "the message is shown once";
}

TEST_F(SettingsPanelTest, RestartMessageWaitsForAnOk)
{
    std::vector<UserDialogRequest> messages;
    ScopedUserDialogResponder responder([&](const UserDialogRequest& r) {
        messages.push_back(r);
        return UserDialogReply{};
    });
    runPanel([](QDialog* p) { clickControl(p, 1151); }, 1000);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(RestartNeeded);
    runPanel([](QDialog*) {}, 1133);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(SettingsPanelTest, DeckAutoStartActsAtOnceAndSurvivesCancel)
{
    decks[0].autoStart = 0;
    decks[1].autoStart = 0;
    runPanel([](QDialog* p) { clickControl(p, 1143); }, 1000);
    EXPECT_EQ(decks[0].autoStart.load(), 1u);
    EXPECT_EQ(decks[1].autoStart.load(), 1u);
    EXPECT_EQ(storedU32(0xC5E8), 1u) << "the close writes enableDeckAutoStart";
}

struct CloseCase {
    const char* name;
    int finish;
};

class ClosingWithoutOk : public SettingsPanelTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWithoutOk, DropsTheDraftAndWritesTheFile)
{
    runPanel(
        [](QDialog* p) {
            clickControl(p, 1152);
            choose(p, 1145, 0);
            typeSpeed(p, "25");
        },
        GetParam().finish);
    EXPECT_EQ(Settings.hoverSelect, 1u);
    EXPECT_EQ(Settings.blockCount, 8u);
    EXPECT_EQ(double(Settings.autoCrossSpeed), 15.0);
    EXPECT_EQ(AudioRestartRequested.load(), 0u);
    EXPECT_TRUE(std::filesystem::exists(testsupport::homePath("settings.dat")));
    EXPECT_EQ(storedU32(0x0978), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingWithoutOk, ::testing::Values(CloseCase{"Cancel", 1000}, CloseCase{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
