#include "app/SettingsPanel.h"

#include "engine/AudioDeviceNames.h"
#include "engine/AudioDevices.h"
#include "engine/Deck.h"
#include "engine/EngineFlags.h"
#include "engine/MixerState.h"
#include "engine/Recorder.h"
#include "ui/DeviceChoices.h"
#include "ui/DialogBuilder.h"
#include "ui/Settings.h"
#include "ui/TextHelpers.h"
#include "ui/UpDownArrows.h"
#include "ui/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using FieldOf = uint32_t* (*)(SettingsRecord&);

struct CheckBinding {
    int id;
    const char* text;
    QRect dlu;
    FieldOf field;  // null: "Enable Deck AutoStart", which acts on the decks
};

const CheckBinding PageChecks[] = {
    {1135, "Enable Background", {21, 19, 78, 8}, [](SettingsRecord& s) { return &s.enableBackground; }},
    {1138, "Show Logo at Start", {21, 32, 78, 8}, [](SettingsRecord& s) { return &s.showLogoAtStart; }},
    {1143, "Enable Deck AutoStart", {21, 45, 88, 8}, nullptr},
    {1152, "Enable Mouse Hover Select", {130, 19, 118, 8}, [](SettingsRecord& s) { return &s.hoverSelect; }},
    {1154, "Cue Region '1' Start On Load", {130, 32, 118, 8}, [](SettingsRecord& s) { return &s.cueRegion1OnLoad; }},
    {1155, "SoundCard is NOT Full Duplex", {130, 45, 108, 8}, [](SettingsRecord& s) { return &s.notFullDuplex; }},
    {1147, "Disable Master EQ", {21, 82, 73, 8}, [](SettingsRecord& s) { return &s.masterEqOff; }},
    {1148, "Disable VU Displays", {21, 95, 82, 8}, [](SettingsRecord& s) { return &s.vuDisplayOff; }},
    {1149, "Disable Beat Display", {130, 83, 82, 8}, [](SettingsRecord& s) { return &s.beatDisplayOff; }},
    {1151, "Disable Deck Animation", {130, 96, 90, 8}, [](SettingsRecord& s) { return &s.disableDeckAnimation; }},
    {1139, "Invert Phaser", {18, 243, 57, 8}, [](SettingsRecord& s) { return &s.invertPhaser[0]; }},
    {1142, "Invert Phaser", {227, 245, 57, 8}, [](SettingsRecord& s) { return &s.invertPhaser[1]; }},
};

constexpr int DisableDeckAnimationId = 1151;
constexpr int CrossFadeSpeedId = 1140;
// The texts of the master output's latency and underruns (beside the buffer lists).
constexpr int AudioLatencyId = 1160;
constexpr int AudioDeviceLatencyId = 1161;
constexpr int AudioUnderrunsId = 1162;

const char* RestartText =
    "Some changes that you have made require you to restart Mixora\n\nTo Restart, Close the program and run it again";

// The text of a field read as a decimal number; text that is no number reads as 0.
double numberIn(const QLineEdit* edit) { return std::strtod(edit->text().toUtf8().constData(), nullptr); }

class SettingsPanelDialog : public TemplateDialog {
public:
    SettingsPanelDialog(QWidget* owner, const std::function<void(bool)>& showBackground)
        : TemplateDialog(owner, 374, {434, 311}, " Mixora Settings Panel", SkinBitmap::SettingsPanelPattern),
          owner_(owner), showBackground_(showBackground)
    {
        commitSettings(SettingsDraft, Settings);
        DialogBuilder form(this);
        auto* tabs = form.place(new QTabWidget, 1134, {3, 2, 427, 283});
        tabs->addTab(new QWidget, QStringLiteral("General"));
        QPushButton* ok = form.button(1133, "OK", {382, 290, 48, 16});
        QPushButton* cancel = form.button(1000, "Cancel", {324, 290, 48, 16});
        for (QPushButton* button : {ok, cancel})
            button->setFont(verdanaFont());
        connect(ok, &QPushButton::clicked, this, [this] { commit(); });
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        buildPage();
    }

    // Cancel, the close box and Esc: the draft is dropped and the file written.
    void reject() override
    {
        storeSettings();
        QDialog::reject();
        if (owner_)
            owner_->setFocus();
    }

private:
    void buildPage()
    {
        auto* page = new QWidget(this);
        page->setProperty("templateId", 4400);
        applyDialogLook(page, SkinBitmap::SettingsPagePattern);
        DialogBuilder form(page);
        page->setGeometry(QRect(QPoint(6, 25), form.pixels(QSize(424, 267))));

        form.group("Misc", {8, 5, 407, 110});
        form.group("Audio Hardware Settings", {8, 120, 407, 75});
        form.group("Deck A", {8, 200, 198, 59});
        form.group("Deck B", {217, 200, 198, 59});

        for (const CheckBinding& binding : PageChecks)
            addCheck(form, binding);

        form.text(-1, "Options for Slower CPU's", {21, 65, 82, 8});
        form.text(-1, "Auto Cross-Fade Speed", {275, 19, 77, 8});
        form.text(-1, "Secs", {390, 19, 19, 8});
        speed_ = form.edit(CrossFadeSpeedId, {355, 18, 32, 12});
        speed_->setAlignment(Qt::AlignCenter);
        speed_->setText(QString::fromUtf8(fixedToText(SettingsDraft.autoCrossSpeed, 0)));
        speed_->installEventFilter(this);
        attachUpDownArrows(speed_, 1141, [this](int direction) { stepSpeed(direction); });

        // The numbered entries are the devices the system has at this moment, each with its
        // number, name and host API; a chosen device that is missing shows as such.
        rescanAudioDevices();
        const DeviceLabels labels = loadDeviceLabels();
        const std::vector<AudioDeviceInfo> outputs = audioDevices(AudioDeviceKind::Output);
        const std::vector<AudioDeviceInfo> inputs = audioDevices(AudioDeviceKind::Input);
        QComboBox* list = addList(form, "Master Out Device", {25, 135}, 1144, {25, 144, 178, 14},
                                  deviceEntries(outputs), int(Settings.masterDevice), [this](int i) {
                                      SettingsDraft.masterDevice = uint32_t(i);
                                      made_.master = true;
                                  });
        showMissing(list, Settings.masterDevice, labels.master, outputs);
        list = addList(form, "Monitor Device", {221, 135}, 1150, {221, 144, 178, 14}, deviceEntries(outputs),
                       int(Settings.monitorDevice), [this](int i) {
                           SettingsDraft.monitorDevice = uint32_t(i);
                           made_.monitor = true;
                       });
        showMissing(list, Settings.monitorDevice, labels.monitor, outputs);
        list = addList(form, "Aux In Device", {25, 162}, 1153, {25, 171, 178, 14}, deviceEntries(inputs),
                       int(Settings.auxInDevice), [this](int i) {
                           SettingsDraft.auxInDevice = uint32_t(i);
                           made_.auxIn = true;
                       });
        showMissing(list, Settings.auxInDevice, labels.auxIn, inputs);
        // The default input kept closed for fear of an output's monitor: nothing is selected
        // until the user picks a device.
        if (auxInHeldBack(Settings)) {
            list->setCurrentIndex(-1);
            list->setPlaceholderText(QStringLiteral("Wave Mapper (closed until chosen)"));
        }
        addAudioFigures(form);
        addList(form, "Buffer Size (kb)", {221, 162}, 1146, {221, 171, 50, 14}, texts(BufferSizeChoices),
                int(SettingsDraft.bufferSizeIndex), [](int i) {
                    SettingsDraft.bufferSizeIndex = uint32_t(i);
                    SettingsDraft.pendingBlockBytes = BlockSizeChoices[i];
                });
        addList(form, "No. Buffers", {280, 162}, 1145, {280, 171, 37, 14}, texts(BufferCountChoices),
                int(SettingsDraft.blockCount) - 2, [](int i) { SettingsDraft.blockCount = uint32_t(i + 2); });
        addList(form, "Filter Mode", {18, 213}, 1136, {18, 223, 63, 14}, texts(FilterModeChoices),
                int(SettingsDraft.filterMode[0]), [](int i) { SettingsDraft.filterMode[0] = uint32_t(i); });
        addList(form, "Filter Mode", {227, 214}, 1137, {227, 224, 63, 14}, texts(FilterModeChoices),
                int(SettingsDraft.filterMode[1]), [](int i) { SettingsDraft.filterMode[1] = uint32_t(i); });

        SettingsDraft.pendingBlockBytes = SettingsDraft.blockBytes;
        page->show();
        page->raise();
    }

    void addCheck(DialogBuilder& form, const CheckBinding& binding)
    {
        QCheckBox* box = form.check(binding.id, binding.text, binding.dlu);
        if (binding.field) {
            box->setChecked(*binding.field(SettingsDraft) != 0);
        } else {
            box->setChecked(decks[0].autoStart || decks[1].autoStart);
        }
        FieldOf field = binding.field;
        int id = binding.id;
        connect(box, &QCheckBox::clicked, this, [field, id](bool checked) {
            if (!field) {
                // Acts on the decks at once; Cancel does not undo it.
                setDecksAutoStart(checked);
                return;
            }
            *field(SettingsDraft) = checked ? 1 : 0;
            if (id == DisableDeckAnimationId)
                RestartNeeded = true;
        });
    }

    QComboBox* addList(DialogBuilder& form, const char* label, QPoint labelAt, int id, QRect dlu,
                       const QStringList& entries, int selected, std::function<void(int)> store)
    {
        form.text(-1, label, QRect(labelAt, QSize(std::max(60, dlu.width()), 8)));
        QComboBox* list = form.list(id, dlu);
        list->addItems(entries);
        // A drop-down of about 100 pixels.
        list->setMaxVisibleItems(std::max(1, 100 / (list->fontMetrics().height() + 4)));
        list->setCurrentIndex(selected >= 0 && selected < entries.size() ? selected : -1);
        connect(list, &QComboBox::currentIndexChanged, this, [store = std::move(store)](int index) {
            if (index >= 0)
                store(index);
        });
        return list;
    }

    // A chosen device that is not there now: no entry is selected, and the list names it.
    static void showMissing(QComboBox* list, uint32_t setting, const std::string& label,
                            const std::vector<AudioDeviceInfo>& devices)
    {
        if (!findAudioDevice(setting, label, devices).missing)
            return;
        list->setCurrentIndex(-1);
        list->setPlaceholderText(QString::fromStdString(label + " (missing)"));
    }

    // What the master output does: the latency of its queue and of the device (as the
    // backend reports it), and the blocks played late since the audio opened.
    void addAudioFigures(DialogBuilder& form)
    {
        const AudioDeviceState master = audioDeviceState(AudioStreamRole::Master);
        const QString latency =
            master.open ? QString("Latency %1 ms").arg(std::lround((master.queueLatency + master.deviceLatency) * 1000))
                        : QString("No master output");
        form.text(AudioLatencyId, latency.toUtf8().constData(), {325, 162, 86, 8});
        if (master.open)
            form.text(AudioDeviceLatencyId,
                      QString("(device %1 ms)").arg(std::lround(master.deviceLatency * 1000)).toUtf8().constData(),
                      {325, 172, 86, 8});
        form.text(AudioUnderrunsId, QString("Underruns %1").arg(audioUnderruns()).toUtf8().constData(),
                  {325, 182, 86, 8});
    }

    template <size_t N>
    static QStringList texts(const char* const (&entries)[N])
    {
        QStringList list;
        for (const char* entry : entries)
            list << QString::fromUtf8(entry);
        return list;
    }

    static QStringList deviceEntries(const std::vector<AudioDeviceInfo>& devices)
    {
        QStringList list;
        for (const std::string& entry : audioDeviceEntries(devices))
            list << QString::fromStdString(entry);
        return list;
    }

    void stepSpeed(int direction)
    {
        double speed = std::clamp(numberIn(speed_) + direction, 5.0, 30.0);
        speed_->setText(QString::fromUtf8(fixedToText(speed, 0)));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == speed_ && event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                stepSpeed(key == Qt::Key_Up ? +1 : -1);
                return true;
            }
        }
        return TemplateDialog::eventFilter(watched, event);
    }

    void commit()
    {
        SettingsDraft.autoCrossSpeed = std::clamp(numberIn(speed_), 5.0, 30.0);
        const bool audioChanged =
            SettingsDraft.notFullDuplex != Settings.notFullDuplex || SettingsDraft.blockCount != Settings.blockCount ||
            SettingsDraft.bufferSizeIndex != Settings.bufferSizeIndex ||
            SettingsDraft.masterDevice != Settings.masterDevice || SettingsDraft.monitorDevice != Settings.monitorDevice ||
            SettingsDraft.auxInDevice != Settings.auxInDevice;
        // A device newly chosen by name opens anew too (the held-back aux-in picked).
        const bool labelsChanged = rememberDeviceChoices(Settings, SettingsDraft, made_);
        if ((audioChanged || labelsChanged) && !Recorder.recording)
            AudioRestartRequested = 1;
        commitSettings(Settings, SettingsDraft);
        // The engine reads its own copies of the options.
        copySettingsToEngine(Settings);
        if (showBackground_)
            showBackground_(Settings.enableBackground != 0);
        if (owner_)
            owner_->showNormal();
        if (RestartNeeded) {
            showMessage(this, RestartText, " Changes Require Restart");
            RestartNeeded = false;
        }
        storeSettings();
        reject();
    }

    QWidget* owner_;
    std::function<void(bool)> showBackground_;
    QLineEdit* speed_ = nullptr;
    DeviceChoicesMade made_;
};

}  // namespace

void settingsPanel(QWidget* owner, const std::function<void(bool)>& showBackground)
{
    SettingsPanelDialog panel(owner, showBackground);
    panel.exec();
}
