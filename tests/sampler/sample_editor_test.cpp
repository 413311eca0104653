/*
 * Drives the sample editor dialog through its numbered controls and checks what reaches the
 * sampler's shared slots and buffers. The fixture imports a WAV into slot 2, and each test opens
 * an editor on that slot, then moves sliders or clicks buttons. A slider move writes its parameter
 * to the slot at once, while the processed sound waits for an Apply button, Play with a change
 * pending, OK or Restore. The tests therefore check slot fields, processed length and pending
 * state separately.
 */
#include "sampler/SampleEditor.h"
#include "sampler/SampleImport.h"
#include "sampler/SampleProcessing.h"
#include "sampler/SamplerPanel.h"
#include "tests/sampler/sampler_dialogs.h"
#include "tests/sampler/sampler_fixtures.h"
#include "tests/sampler/sampler_test_bank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <vector>

using samplerdialogs::click;

namespace {

QSlider* slider(QWidget* editor, int id) { return controlById<QSlider>(editor, id); }
QString text(QWidget* editor, int id) { return controlById<QLabel>(editor, id)->text(); }
bool enabled(QWidget* editor, int id) { return controlById<QWidget>(editor, id)->isEnabled(); }

std::vector<int16_t> processedSound(uint32_t k)
{
    // Returns a copy, so a result can still be compared after a later Apply has rewritten the
    // slot's sound. Lengths are kept in bytes and a sample takes two, hence the division.
    const int16_t* s = sampleBuffers[k].processed.load();
    return std::vector<int16_t>(s, s + sampleSlot(k).processedBytes.load() / 2);
}

}  // namespace

class SampleEditorTest : public SamplerTest {
protected:
    void SetUp() override
    {
        SamplerTest::SetUp();
        // 12000 stereo frames of 4 bytes make 48000 bytes, the length that the ratios in the tests
        // below are measured against. The 5000 Hz part gives the low-pass test something to
        // remove, and the two amplitudes sum to at most 10000, which fits 16 bits.
        ASSERT_TRUE(samplerfixtures::writeWav(samplePath("Chord.wav"), 44100, 2, 12000, [](uint32_t f, int) {
            double t = f / 44100.0;
            return int16_t((6000 * std::sin(2 * M_PI * 150 * t) + 4000 * std::sin(2 * M_PI * 5000 * t)) *
                           std::exp(-t * 6));
        }));
        ASSERT_TRUE(importSample(2, samplePath("Chord.wav").c_str()));
        currentSlot = 2;
    }
};

TEST_F(SampleEditorTest, OpensOnTheSlotsParameters)
{
    SampleSlot& s = sampleSlot(2);
    s.startPitch = 1.08;
    s.endPitch = 0.75;
    // Cleared so the end pitch stands on its own: its slider must come up enabled and at 25, not
    // at the start pitch's 58.
    s.tiePitch = 0;
    s.volume = 1.5;
    s.pan = 0.25;
    s.cutoff = 3500.0;
    s.resonance = 0.3;
    s.filterType = 3;
    sampleSlot(2).sounding = 1;
    ASSERT_TRUE(importSample(5, samplePath("Chord.wav").c_str()));
    // A second sounding slot shows that opening the editor stops more than the slot being edited.
    sampleSlot(5).sounding = 1;

    SampleEditor editor(nullptr, 2);
    // The title counts slots from one, so index 2 reads #3.
    EXPECT_EQ(editor.windowTitle(), " Edit Sample Parameters #3");
    EXPECT_EQ(editor.property("templateId").toInt(), 370);
    EXPECT_EQ(sampleSlot(2).sounding.load(), 0u) << "opening stops every slot";
    EXPECT_EQ(sampleSlot(5).sounding.load(), 0u);
    // Positions follow from the values set above. A pitch maps to (value - 0.5) * 100, so 1.08
    // gives 58 and 0.75 gives 25; volume is times 50, so 1.5 gives 75; cutoff is divided by 70, so
    // 3500 gives 50; pan and resonance are times 100.
    const struct {
        int id, position;
    } sliders[] = {{1450, 58}, {1453, 25}, {1451, 75}, {1454, 25}, {1452, 50}, {1455, 30}};
    for (auto [id, position] : sliders)
        EXPECT_EQ(slider(&editor, id)->value(), position) << id;
    EXPECT_EQ(text(&editor, 1109), "1.08");
    EXPECT_EQ(text(&editor, 1110), "0.75");
    EXPECT_EQ(text(&editor, 1111), "1.50");
    // The cutoff label does not show the stored number: 3500 reads 2050.3 Hz, although 7000 at the
    // top of the slider reads 7000.0 Hz.
    EXPECT_EQ(text(&editor, 1113), "2050.3 Hz");
    EXPECT_EQ(text(&editor, 1114), "0.30");
    auto* mode = controlById<QComboBox>(&editor, 1107);
    QStringList modes;
    for (int i = 0; i < mode->count(); ++i)
        modes << mode->itemText(i);
    // The order matters because the list index is what the slot stores as filterType; 3 selects
    // "Bandpass".
    EXPECT_EQ(modes, QStringList({"OFF", "Lowpass", "Highpass", "Bandpass", "Notch"}));
    EXPECT_EQ(mode->currentIndex(), 3);
    EXPECT_FALSE(controlById<QCheckBox>(&editor, 1102)->isChecked());
    EXPECT_TRUE(enabled(&editor, 1453));
    for (int id : {1115, 6, 7})
        EXPECT_FALSE(enabled(&editor, id)) << "Apply " << id << " starts disabled";
    EXPECT_EQ(controlById<QLineEdit>(&editor, 1065)->selectedText(), "Chord");
    // The values written straight into the slot have not been processed, yet opening the editor
    // does not count them as a pending change.
    EXPECT_FALSE(editor.parametersChanged());
    editor.show();
    samplerdialogs::screenshot(&editor, "sample-editor");
}

TEST_F(SampleEditorTest, SlidersSetTheParametersThroughTheirMappings)
{
    SampleEditor editor(nullptr, 2);
    EXPECT_TRUE(controlById<QCheckBox>(&editor, 1102)->isChecked());
    EXPECT_FALSE(enabled(&editor, 1453)) << "End Pitch is disabled while tied";

    // Position 70 means 0.5 + 70 / 100 = 1.2, and the tie sends the same value to the end pitch.
    slider(&editor, 1450)->setValue(70);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).startPitch), 1.2);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).endPitch), 1.2);
    EXPECT_EQ(slider(&editor, 1453)->value(), 70) << "the tied end slider follows";
    EXPECT_EQ(text(&editor, 1110), "1.20");
    // Each Apply button belongs to one group of controls: 1115 to the pitches, 6 to volume and
    // pan, 7 to the filter. A change in one group must not enable another group's button.
    EXPECT_TRUE(enabled(&editor, 1115));
    EXPECT_FALSE(enabled(&editor, 6));
    EXPECT_TRUE(editor.parametersChanged());

    slider(&editor, 1451)->setValue(25);
    slider(&editor, 1454)->setValue(100);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).volume), 0.5);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).pan), 1.0);
    EXPECT_EQ(text(&editor, 1111), "0.50");
    EXPECT_TRUE(enabled(&editor, 6));
    EXPECT_FALSE(enabled(&editor, 7));

    // The import left the cutoff at 7000, so this slider already stands at 100 and the call moves
    // nothing; the resonance change after it is what enables Apply 7.
    slider(&editor, 1452)->setValue(100);
    slider(&editor, 1455)->setValue(45);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).cutoff), 7000.0);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).resonance), 0.45);
    EXPECT_EQ(text(&editor, 1113), "7000.0 Hz");
    EXPECT_TRUE(enabled(&editor, 7));

    // untied, the end slider is read on its own
    controlById<QCheckBox>(&editor, 1102)->click();
    EXPECT_EQ(sampleSlot(2).tiePitch, 0u);
    EXPECT_TRUE(enabled(&editor, 1453));
    slider(&editor, 1453)->setValue(0);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).endPitch), 0.5);
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).startPitch), 1.2);
    // tying again copies the start pitch to the end
    controlById<QCheckBox>(&editor, 1102)->click();
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).endPitch), 1.2);
    EXPECT_EQ(slider(&editor, 1453)->value(), 70);

    controlById<QComboBox>(&editor, 1107)->setCurrentIndex(4);
    EXPECT_EQ(sampleSlot(2).filterType, 4u);
}

TEST_F(SampleEditorTest, LowpassAtTheTopOfTheSliderChangesNothing)
{
    SampleEditor editor(nullptr, 2);
    // Baseline with the filter off but the resonance already set, so the later comparisons differ
    // only in mode and cutoff. The slider has to move first, because a disabled button ignores
    // click().
    const std::vector<int16_t> unfiltered = [&] {
        slider(&editor, 1455)->setValue(20);  // some resonance
        click(&editor, 7);
        return processedSound(2);
    }();
    controlById<QComboBox>(&editor, 1107)->setCurrentIndex(1);  // "Lowpass"
    for (int position : {100, 99, 98}) {
        slider(&editor, 1452)->setValue(position);
        click(&editor, 7);
        EXPECT_FALSE(enabled(&editor, 7)) << "the pressed Apply is disabled again";
        EXPECT_FALSE(editor.parametersChanged());
        // Position 99 is a cutoff of 6930 and still leaves the sound alone; 98 is 6860, where the
        // filter starts to act.
        EXPECT_EQ(processedSound(2) != unfiltered, position == 98) << "slider " << position;
    }
}

TEST_F(SampleEditorTest, ApplyPlayAndRestore)
{
    SampleEditor editor(nullptr, 2);
    const uint32_t unprocessed = sampleSlot(2).unprocessedBytes;
    slider(&editor, 1450)->setValue(100);  // 1.5 at both ends
    click(&editor, 1115);
    // 48000 bytes played 1.5 times as fast shrink to about 32000, below the limit of 33600.
    EXPECT_LT(sampleSlot(2).processedBytes.load(), unprocessed * 0.7);
    // endIndex counts single samples of both channels, not bytes or frames, and has to follow the
    // new length.
    EXPECT_EQ(sampleSlot(2).endIndex.load(), sampleSlot(2).processedBytes.load() / 2);

    // Play with nothing pending plays from the start, and again stops
    sampleSlot(2).startIndex = 0;
    click(&editor, 1031);
    EXPECT_EQ(sampleSlot(2).sounding.load(), 1u);
    // Moves the position by hand as playback would, so that the return to startIndex on stopping
    // can be seen.
    sampleSlot(2).playIndex = 600;
    click(&editor, 1031);
    EXPECT_EQ(sampleSlot(2).sounding.load(), 0u);
    EXPECT_EQ(sampleSlot(2).playIndex.load(), 0u);

    // with a change pending, Play applies it first and plays the new sound
    click(&editor, 1031);
    // The slot is sounding at this point, so a plain Play would stop it; the pending change is
    // what makes the next click apply and keep playing.
    slider(&editor, 1450)->setValue(0);  // 0.5: twice as long
    click(&editor, 1031);
    EXPECT_EQ(sampleSlot(2).sounding.load(), 1u);
    EXPECT_GT(sampleSlot(2).processedBytes.load(), unprocessed * 1.9);
    EXPECT_FALSE(enabled(&editor, 1115));
    EXPECT_FALSE(editor.parametersChanged());

    // Leaves a volume change pending, which Restore must discard along with the pitch already
    // applied.
    slider(&editor, 1451)->setValue(10);
    click(&editor, 3);  // Restore
    EXPECT_EQ(sampleSlot(2).sounding.load(), 0u);
    EXPECT_EQ(sampleSlot(2).processedBytes.load(), unprocessed);
    EXPECT_EQ(sampleSlot(2).endIndex.load(), unprocessed / 2);
    EXPECT_EQ(processedSound(2), std::vector<int16_t>(sampleBuffers[2].unprocessed.load(),
                                                       sampleBuffers[2].unprocessed.load() + unprocessed / 2));
    EXPECT_EQ(double(sampleSlot(2).startPitch), 1.0);
    EXPECT_EQ(double(sampleSlot(2).volume), 1.0);
    EXPECT_EQ(slider(&editor, 1450)->value(), 50);
    EXPECT_EQ(slider(&editor, 1451)->value(), 50);
    EXPECT_EQ(slider(&editor, 1452)->value(), 100);
    EXPECT_TRUE(controlById<QCheckBox>(&editor, 1102)->isChecked());
    EXPECT_FALSE(editor.parametersChanged());
    // Both the unprocessed and the processed buffer count towards the memory used, and after
    // Restore they are equally long.
    EXPECT_EQ(sampleBank.sampleMemoryUsed, 2 * unprocessed);
}

TEST_F(SampleEditorTest, OkAppliesAndTheCloseBoxDoesNot)
{
    const uint32_t unprocessed = sampleSlot(2).unprocessedBytes;
    {
        SampleEditor editor(nullptr, 2);
        editor.show();
        slider(&editor, 1450)->setValue(0);
        controlById<QLineEdit>(&editor, 1065)->setText("Longer");
        click(&editor, 1);
        EXPECT_FALSE(editor.isVisible());
    }
    EXPECT_STREQ(sampleSlot(2).name, "Longer");
    EXPECT_GT(sampleSlot(2).processedBytes.load(), unprocessed * 1.9);
    const uint32_t applied = sampleSlot(2).processedBytes.load();

    sampleSlot(2).sounding = 1;
    {
        SampleEditor editor(nullptr, 2);  // opening stops it ...
        editor.show();
        // Play comes before the slider move on purpose: with a change pending it would process the
        // sound, and the length check at the end would no longer hold.
        click(&editor, 1031);  // ... so Play starts it again
        slider(&editor, 1450)->setValue(100);
        controlById<QLineEdit>(&editor, 1065)->setText(QString(300, 'x'));
        editor.close();
    }
    EXPECT_EQ(std::strlen(sampleSlot(2).name), 255u) << "the name is cut to its field";
    EXPECT_EQ(sampleSlot(2).processedBytes.load(), applied) << "closing by the frame applies nothing";
    EXPECT_DOUBLE_EQ(double(sampleSlot(2).startPitch), 1.5) << "while the parameter itself has changed";
    EXPECT_EQ(sampleSlot(2).sounding.load(), 1u) << "and the slot sounds on";
    // Both editors are destroyed by now, and the global progress target must not keep pointing at
    // one of them.
    EXPECT_EQ(processingProgress(), nullptr);
}

TEST_F(SampleEditorTest, ProgressRunsDuringProcessingAndEndsAtZero)
{
    SampleEditor editor(nullptr, 2);
    auto* bar = controlById<QWidget>(&editor, 1027);
    ASSERT_NE(bar, nullptr);
    std::vector<int> seen;
    // Records each percentage and passes it on, so the editor's own bar is still driven while the
    // test listens.
    struct Spy : ProcessingProgress {
        ProcessingProgress* inner;
        std::vector<int>* seen;
        void showProcessingProgress(int percent) override
        {
            seen->push_back(percent);
            inner->showProcessingProgress(percent);
        }
    } spy;
    spy.inner = &editor;
    spy.seen = &seen;
    setProcessingProgress(&spy);
    applyParameters(2);
    // The closing 0 empties the bar again once the work is done.
    EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 99, 0}));
    // The spy is a local declared after the editor and is destroyed before it, so the global
    // pointer is handed back while both still exist.
    setProcessingProgress(&editor);
}
