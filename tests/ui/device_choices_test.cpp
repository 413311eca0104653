// The chosen sound devices kept by name beside settings.dat: found again when the
// numbering shifts, kept while missing, and the aux-in kept off an output's monitor.
#include "engine/AudioDevices.h"
#include "tests/support/test_home.h"
#include "ui/DeviceChoices.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

void writeSettingsFile(const SettingsRecord& record)
{
    std::FILE* file = std::fopen(testsupport::homePath("settings.dat").c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(&record, sizeof record, 1, file);
    std::fclose(file);
}

// The virtual backend lists "Virtual Output 1", "Virtual Output 2" (settings 2 and 3) and
// "Virtual Input" (setting 2).
TEST(DeviceChoices, StoredDevicesAreFoundByNameAndKeptWhileMissing)
{
    struct Case {
        const char* name;
        uint32_t master, monitor;
        DeviceLabels labels;
        uint32_t masterNow, monitorNow;    // the settings afterwards
        uint32_t openMaster, openMonitor;  // what opens
        const char* missing;
    } cases[] = {
        {"numbering shifted: found by name", 2, 2, {"Virtual Output 2 (Virtual)", "Virtual Output 1 (Virtual)", ""}, 3,
         2, 3, 2, ""},
        {"a missing master plays on the default device, its choice kept", 4, 0, {"USB Card (ALSA)", "", ""}, 4, 0, 1,
         0, "Master Out Device: USB Card (ALSA)"},
        {"a missing monitor stays closed", 2, 5, {"", "Headphones (ALSA)", ""}, 2, 5, 2, 0,
         "Monitor Device: Headphones (ALSA)"},
        {"without labels the numbers stand", 3, 2, {}, 3, 2, 3, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeDeviceLabels(c.labels);
        SettingsRecord record;
        setDefaultSettings(record);
        record.masterDevice = c.master;
        record.monitorDevice = c.monitor;
        // Loading keeps a number beyond the devices when its device has a label.
        writeSettingsFile(record);
        loadSettings();
        EXPECT_EQ(Settings.masterDevice, c.labels.master.empty() && c.master > 3 ? 1u : c.master);
        const DevicesToOpen open = resolveDeviceChoices(Settings);
        EXPECT_EQ(Settings.masterDevice, c.masterNow);
        EXPECT_EQ(Settings.monitorDevice, c.monitorNow);
        EXPECT_EQ(open.master, c.openMaster);
        EXPECT_EQ(open.monitor, c.openMonitor);
        EXPECT_EQ(open.missing, c.missing);
    }
}

TEST(DeviceChoices, OnlyTheChoicesMadeAreWrittenDown)
{
    storeDeviceLabels({"USB Card (ALSA)", "", ""});
    SettingsRecord before;
    setDefaultSettings(before);
    SettingsRecord after = before;
    after.monitorDevice = 3;
    after.auxInDevice = 0;
    EXPECT_TRUE(rememberDeviceChoices(before, after, {}));
    const DeviceLabels labels = loadDeviceLabels();
    EXPECT_EQ(labels.master, "USB Card (ALSA)") << "an untouched choice keeps its label";
    EXPECT_EQ(labels.monitor, "Virtual Output 2 (Virtual)");
    EXPECT_EQ(labels.auxIn, "<none>");
    std::ifstream file(testsupport::homePath("devices.txt"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "master=USB Card (ALSA)\nmonitor=Virtual Output 2 (Virtual)\nauxin=<none>\n");
    EXPECT_FALSE(rememberDeviceChoices(after, after, {})) << "nothing new to write down";
    // Picking the entry that was selected already writes it down too.
    DeviceChoicesMade picked;
    picked.master = true;
    after.masterDevice = 1;
    EXPECT_TRUE(rememberDeviceChoices(after, after, picked));
    EXPECT_EQ(loadDeviceLabels().master, "Wave Mapper");
}

}  // namespace
