// The popup menus (their items, check marks and look) and the commands they run, on the
// real main window.
#include "tests/app/commands_fixture.h"

#include "app/AboutBox.h"
#include "app/AutoDj.h"
#include "app/BackBuffer.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "app/RefreshMouse.h"
#include "app/SkinBitmaps.h"
#include "app/SkinMouse.h"
#include "app/SkinPointer.h"
#include "engine/DeckEffects.h"
#include "engine/EngineOptions.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "library/Playlist.h"
#include "ui/FileLists.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <map>

namespace commandstest {
namespace {

using CommandsMenusTest = MainWindowTest;

// Every command item of a menu and its submenus, by text path ("BPM AutoScan/Fast").
void collect(const QMenu* menu, const QString& prefix, std::map<std::string, const QAction*>& out)
{
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString path = prefix + a->text();
        if (a->menu())
            collect(a->menu(), path + "/", out);
        else
            out[path.toStdString()] = a;
    }
}

std::map<std::string, const QAction*> itemsOf(int position)
{
    static std::vector<std::unique_ptr<QMenu>> keep;
    keep.push_back(buildPopupMenu(position, nullptr));
    std::map<std::string, const QAction*> items;
    collect(keep.back().get(), "", items);
    return items;
}

TEST_F(CommandsMenusTest, EveryMenuItemNamesACommandOfTheTable)
{
    const char* titles[8] = {"File", "Options", "Help", "&PlayList", "&RecordList", "&Deck", "&Archivelist", "WaveDisplay"};
    int total = 0;
    for (int position = 0; position < 8; ++position) {
        EXPECT_STREQ(menuTitle(position), titles[position]);
        for (const auto& [text, action] : itemsOf(position)) {
            ++total;
            const int id = action->data().toInt();
            // The first commands are 40001 .. 40274; those added since are numbered from 41001.
            EXPECT_TRUE(id == 40197 || (id >= 40001 && id <= 40274) || id >= 41001) << text;
        }
    }
    EXPECT_GT(total, 70);
    EXPECT_EQ(itemsOf(HelpMenu).count("Mixora Website"), 1u);
    EXPECT_EQ(itemsOf(PlaylistMenu).at("Send To/Deck B")->data().toInt(), 40212);
    EXPECT_EQ(itemsOf(WaveDisplayMenu).at("Export Selection")->data().toInt(), 40135);
}

TEST_F(CommandsMenusTest, CheckMarksFollowTheOptions)
{
    auto checked = [](int position, const char* item) { return itemsOf(position).at(item)->isChecked(); };
    Settings.autoScanEnabled = 0;
    EXPECT_TRUE(checked(OptionsMenu, "BPM AutoScan/OFF"));
    EXPECT_FALSE(checked(OptionsMenu, "BPM AutoScan/Slow"));
    Settings.autoScanEnabled = 1;
    Settings.autoScanSpeed = 10;
    EXPECT_TRUE(checked(OptionsMenu, "BPM AutoScan/Fast"));
    EXPECT_FALSE(checked(OptionsMenu, "BPM AutoScan/OFF"));
    Settings.autoScanSpeed = 1;
    EXPECT_TRUE(checked(OptionsMenu, "BPM AutoScan/Slow"));
    const char* commits[3] = {"Load Commit/Maximum", "Load Commit/Medium", "Load Commit/AUTO"};
    for (uint32_t mode = 0; mode < 3; ++mode) {
        Settings.loadCommitMode = mode;
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(checked(OptionsMenu, commits[i]), i == mode);
    }
    EXPECT_FALSE(checked(OptionsMenu, "Auto DJ"));
    toggleAutoDj();
    EXPECT_TRUE(checked(OptionsMenu, "Auto DJ"));
    toggleAutoDj();
    Settings.popupHelp = 1;
    EXPECT_TRUE(checked(OptionsMenu, "Popup Help"));
    // Loop Selection follows the deck the menu is opened over.
    decks[1].loopOn = 1;
    HoveredControl = 96;
    EXPECT_FALSE(checked(WaveDisplayMenu, "Loop Selection"));
    HoveredControl = 97;
    EXPECT_TRUE(checked(WaveDisplayMenu, "Loop Selection"));
}

TEST_F(CommandsMenusTest, MenuItemsAreDrawnInTheSkinLook)
{
    Settings.popupHelp = 1;
    std::unique_ptr<QMenu> menu = buildPopupMenu(OptionsMenu, TheMainWindow);
    menu->popup(QPoint(100, 100));
    QAction* help = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Popup Help")
            help = a;
    ASSERT_NE(help, nullptr);
    QAction* settings = menu->actions().front();
    menu->setActiveAction(settings);
    QApplication::processEvents();
    const QImage picture = menu->grab().toImage();
    const QRect highlighted = menu->actionGeometry(settings);
    // The highlight bar starts 15 pixels in, pale blue with its darker outline.
    EXPECT_EQ(QColor(picture.pixel(highlighted.right() - 6, highlighted.top() + 2)), QColor(210, 210, 255));
    EXPECT_EQ(QColor(picture.pixel(highlighted.left() + 15, highlighted.center().y())), QColor(128, 128, 210));
    EXPECT_NE(QColor(picture.pixel(highlighted.left() + 5, highlighted.center().y())), QColor(210, 210, 255));
    // A checked item shows the skin's check picture at its left edge.
    const QRect checkedItem = menu->actionGeometry(help);
    const QImage& check = skinPicture(1169);
    const QImage drawn = picture.copy(checkedItem.left(), checkedItem.top() + (checkedItem.height() - check.height()) / 2,
                                      check.width(), check.height());
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), check.convertToFormat(QImage::Format_RGB32));
    // Every item is as wide as its text needs (text 25 pixels in, room after it).
    const QFontMetrics metrics(menu->font());
    EXPECT_GE(checkedItem.width(), 25 + metrics.horizontalAdvance("Restart Audio") + 20);
    menu->close();
}

TEST_F(CommandsMenusTest, RightPressOnATurntableOpensTheDeckMenu)
{
    QString title;
    int items = 0;
    bool markWhileOpen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            title = menu->title();
            items = int(menu->actions().size());
            markWhileOpen = DeckMenuOpen[1] != 0;
            menu->close();
        }
    });
    closer.start(10);
    move(716, 150);
    press(716, 150, Qt::RightButton);
    release(716, 150, Qt::RightButton);
    EXPECT_EQ(title, "&Deck");
    EXPECT_GT(items, 10);
    EXPECT_TRUE(markWhileOpen);
    // The next left press on that turntable clears its mark.
    press(716, 150);
    release(716, 150);
    EXPECT_FALSE(DeckMenuOpen[1]);

    title.clear();
    move(300, 418);
    press(300, 418, Qt::RightButton);
    release(300, 418, Qt::RightButton);
    EXPECT_EQ(title, "&PlayList");
    title.clear();
    move(100, 60);
    press(100, 60, Qt::RightButton);
    release(100, 60, Qt::RightButton);
    EXPECT_EQ(title, "WaveDisplay");
}

TEST_F(CommandsMenusTest, ChosenMenuItemRunsOverTheControlItWasOpenedOn)
{
    loadDeckWith(0, 4.0);
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == "Select All") {
                // The pointer leaves the window on its way through the menu.
                HoveredControl = NoControl;
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
    });
    chooser.start(10);
    move(100, 60);
    press(100, 60, Qt::RightButton);
    release(100, 60, Qt::RightButton);
    EXPECT_DOUBLE_EQ(decks[0].loopStart, decks[0].startPos);
    EXPECT_DOUBLE_EQ(decks[0].loopEnd, decks[0].endPos);
}

TEST_F(CommandsMenusTest, DeckCommandsNeedTheirDeckUnderTheMouse)
{
    loadDeckWith(1, 4.0);
    HoveredControl = 40;
    runMainCommand(Command::Spinback);
    EXPECT_EQ(decks[1].speed, 0.0);
    HoveredControl = 18;
    runMainCommand(Command::Spinback);
    EXPECT_EQ(decks[1].speed, -5.0);
    HoveredControl = 97;
    runMainCommand(Command::Spinout);
    EXPECT_EQ(decks[1].speed, 10.0);

    // Loop Selection on Deck B: a set region starts playing, a second time stops the loop.
    // The tone arm is held so that the running audio does not move the position checked.
    mixer.toneArmHeld[1] = 1;
    decks[1].loopStart = decks[1].startPos + 4000.0;
    decks[1].loopEnd = decks[1].startPos + 90000.0;
    runMainCommand(Command::LoopSelection);
    ASSERT_TRUE(waitForDeckRequests());
    EXPECT_TRUE(decks[1].loopOn);
    EXPECT_DOUBLE_EQ(decks[1].playPos, decks[1].startPos + 4000.0);
    runMainCommand(Command::LoopSelection);
    EXPECT_FALSE(decks[1].loopOn);
    runMainCommand(Command::ClearSelection);
    EXPECT_EQ(decks[1].loopStart, 0.0);
    mixer.toneArmHeld[1] = 0;

    // Cross Fade goes toward the side the cross-fader is not on.
    setCrossFader(0.2);
    runMainCommand(Command::CrossFade);
    EXPECT_EQ(autoCross, 1u);
    setCrossFader(0.5);
    runMainCommand(Command::CrossFade);
    EXPECT_EQ(autoCross, 2u);
    EXPECT_FALSE(runMainCommand(Command(12345)));
}

TEST_F(CommandsMenusTest, LoadCommitAndAutoScanCommands)
{
    const struct {
        Command command;
        uint32_t mode, pump, interval;
    } cases[] = {{Command::LoadCommitMaximum, 0, 0, 0},
                 {Command::LoadCommitMedium, 1, 1, 1024},
                 {Command::LoadCommitAuto, 2, 1, 65536}};
    for (const auto& c : cases) {
        Settings.pumpInterval = 0;
        runMainCommand(c.command);
        EXPECT_EQ(Settings.loadCommitMode, c.mode);
        EXPECT_EQ(Settings.pumpWhileLoading, c.pump);
        // The loader reads its own copy, and it follows.
        EXPECT_EQ(engineOptions.loadCommitMode.load(), c.mode);
        EXPECT_EQ(engineOptions.pumpWhileLoading.load(), c.pump);
        if (c.interval) {
            EXPECT_EQ(Settings.pumpInterval, c.interval);
            EXPECT_EQ(engineOptions.pumpInterval.load(), c.interval);
        }
    }
    runMainCommand(Command::AutoScanOff);
    EXPECT_EQ(Settings.autoScanEnabled, 0u);
    runMainCommand(Command::AutoScanFast);
    EXPECT_EQ(Settings.autoScanEnabled, 1u);
    EXPECT_EQ(Settings.autoScanSpeed, 10u);
    runMainCommand(Command::AutoScanSlow);
    EXPECT_EQ(Settings.autoScanSpeed, 1u);
    const uint32_t help = Settings.popupHelp;
    runMainCommand(Command::PopupHelp);
    EXPECT_NE(Settings.popupHelp, help);
}

TEST_F(CommandsMenusTest, AboutBoxIsTemplate4401)
{
    int templateId = 0;
    QString caption;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            templateId = dialog->property("templateId").toInt();
            caption = dialog->windowTitle();
            dialog->accept();
        }
    });
    closer.start(10);
    runMainCommand(Command::About);
    EXPECT_EQ(templateId, 4401);
    EXPECT_EQ(caption.toStdString(), AboutCaption);
}

TEST_F(CommandsMenusTest, RecordingCoversTheRecordingsListWithItsLamp)
{
    reply = [](const UserDialogRequest& r) {
        UserDialogReply answer;
        // "Cancel" stops the recording.
        answer.answer = r.title == " Stop Recording" ? 0 : 1;
        if (r.kind == UserDialogKind::TextInput)
            answer.text = "take one";
        return answer;
    };
    move(30, 580);
    press(30, 580);  // the record button
    release(30, 580);
    ASSERT_TRUE(Recorder.recording);
    const QImage lamp = skinPicture(1177).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(BackBuffer.copy(13, 563, lamp.width(), lamp.height()).convertToFormat(QImage::Format_RGB32), lamp);
    press(30, 580);
    release(30, 580);
    EXPECT_FALSE(Recorder.recording);
    EXPECT_NE(BackBuffer.copy(13, 563, lamp.width(), lamp.height()).convertToFormat(QImage::Format_RGB32), lamp);
    EXPECT_EQ(RecordingsList.count, 1u);
}

}  // namespace
}  // namespace commandstest
