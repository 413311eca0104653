// What the device lists say and how a stored choice finds its device again when the
// numbering has shifted, and the rate conversion for devices that cannot run at 44100 Hz.
#include "engine/AudioDeviceNames.h"
#include "engine/RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::vector<AudioDeviceInfo> Devices = {
    {"pipewire", "ALSA"}, {"default", "ALSA"}, {"USB Card", "ALSA"}, {"system", "JACK"}, {"USB Card", "ALSA"}};

TEST(AudioDeviceNames, ListEntriesCarryNumberNameAndHostApi)
{
    EXPECT_EQ(audioDeviceEntries({Devices[0], Devices[3]}),
              (std::vector<std::string>{"<none>", "Wave Mapper", "1  pipewire (ALSA)", "2  system (JACK)"}));
    EXPECT_EQ(audioSettingLabel(0, Devices), "<none>");
    EXPECT_EQ(audioSettingLabel(1, Devices), "Wave Mapper");
    EXPECT_EQ(audioSettingLabel(5, Devices), "system (JACK)");
    EXPECT_EQ(audioSettingLabel(7, Devices), "");
}

TEST(AudioDeviceNames, StoredChoiceIsFoundByItsLabel)
{
    struct Case {
        const char* name;
        uint32_t stored;
        const char* label;
        uint32_t found;
        bool missing;
    } cases[] = {
        {"at its number", 5, "system (JACK)", 5, false},
        {"numbering shifted down", 9, "system (JACK)", 5, false},
        {"numbering shifted up", 2, "system (JACK)", 5, false},
        {"of two with one label, the nearest", 6, "USB Card (ALSA)", 6, false},
        {"of two with one label, the other when nearer", 7, "USB Card (ALSA)", 6, false},
        {"missing: the stored number stays", 4, "Studio Card (ALSA)", 4, true},
        {"no label: the number as it stands", 3, "", 3, false},
        {"the default device", 1, "Wave Mapper", 1, false},
        {"no device", 0, "<none>", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioDeviceChoice choice = findAudioDevice(c.stored, c.label, Devices);
        EXPECT_EQ(choice.setting, c.found);
        EXPECT_EQ(choice.missing, c.missing);
    }
}

TEST(AudioDeviceNames, DefaultInputOfASoundServerMayBeAMonitor)
{
    EXPECT_TRUE(defaultInputMayBeMonitor({{"pipewire", "ALSA"}, {"default", "ALSA"}}));
    EXPECT_TRUE(defaultInputMayBeMonitor({{"pulse", "ALSA"}, {"default", "ALSA"}}));
    EXPECT_FALSE(defaultInputMayBeMonitor({{"HDA Intel PCH: ALC892 Analog (hw:0,0)", "ALSA"}, {"default", "ALSA"}}));
    EXPECT_FALSE(defaultInputMayBeMonitor({{"system", "JACK"}}));
}

// Converts a 1 kHz sine in pieces of uneven size and measures the result's frequency at
// the new rate from its rising zero crossings.
double convertedFrequency(uint32_t from, uint32_t to)
{
    RateConverter converter;
    EXPECT_TRUE(converter.open(from, to, 1000));
    std::vector<int16_t> out;
    std::vector<int16_t> piece(2000), converted(std::size_t(converter.maxOutFrames()) * 2);
    uint64_t frame = 0;
    for (int i = 0; frame < from; ++i) {
        const uint32_t n = 300 + uint32_t(i * 37 % 700);
        for (uint32_t k = 0; k < n; ++k, ++frame)
            piece[2 * k] = piece[2 * k + 1] = int16_t(10000 * std::sin(2 * M_PI * 1000.0 * double(frame) / from));
        const uint32_t got = converter.convert(piece.data(), n, converted.data());
        EXPECT_LE(got, converter.maxOutFrames());
        out.insert(out.end(), converted.begin(), converted.begin() + long(got) * 2);
    }
    // Rising crossings with hysteresis: the filter's start-up ripple around zero is no
    // period of the tone.
    long first = -1, last = -1, rising = 0;
    bool armed = false;
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        armed = armed || out[2 * i] < -1000;
        if (armed && out[2 * i] >= 0) {
            armed = false;
            first = first < 0 ? long(i) : first;
            last = long(i);
            ++rising;
        }
    }
    // Every frame that went in comes out at the new rate, less the filter's delay.
    EXPECT_NEAR(double(out.size() / 2), double(frame) * to / from, 64.0);
    return (rising - 1) * double(to) / double(last - first);
}

TEST(RateConverter, KeepsThePitchInBothDirections)
{
    EXPECT_NEAR(convertedFrequency(44100, 48000), 1000.0, 1.0);
    EXPECT_NEAR(convertedFrequency(48000, 44100), 1000.0, 1.0);
    EXPECT_NEAR(convertedFrequency(44100, 96000), 1000.0, 1.0);
}

}  // namespace
