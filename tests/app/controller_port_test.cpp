// A controller on a real MIDI port: a virtual output port driven by the test (the ALSA
// sequencer where it exists, otherwise a JACK server of the test's own) plays Deck A and
// moves the cross-fader and the pitch fader of a whole run of the program, scratches with
// the jog wheel, and sees the play light follow the deck.
#include "tests/app/shell_fixture.h"

#include "app/ControllerInput.h"
#include "app/JogWheels.h"
#include "app/SkinControl.h"
#include "app/SkinMouse.h"
#include "engine/DeckLoader.h"
#include "engine/MixerState.h"
#include "engine/Transport.h"
#include "tests/support/sound_servers.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

using shelltest::pumpUntil;
using shelltest::ShellRun;

namespace {

constexpr const char* PortName = "scripted controller";

// Both sides of the controller: its messages in and its lights out.
bool portsOpen()
{
    const std::vector<std::string> open = openControllerPorts();
    return std::count_if(open.begin(), open.end(), [](const std::string& n) { return n.find(PortName) != std::string::npos; }) == 2;
}

// What the program sent to the controller's lights (RtMidi's thread writes, the test reads).
struct LightMessages {
    std::mutex lock;
    std::vector<std::vector<unsigned char>> received;

    static void take(double, std::vector<unsigned char>* message, void* self)
    {
        auto* lights = static_cast<LightMessages*>(self);
        std::lock_guard hold(lights->lock);
        lights->received.push_back(*message);
    }
    size_t count()
    {
        std::lock_guard hold(lock);
        return received.size();
    }
};

}  // namespace

TEST_F(ShellRun, AScriptedControllerPlaysMovesTheFadersScratchesAndSeesItsPlayLight)
{
    const bool alsa = std::filesystem::exists("/dev/snd/seq");
    testsupport::JackServer jack;
    if (!alsa) {
        std::string why;
        if (!jack.start(44100, 256, why))
            GTEST_SKIP() << "no ALSA sequencer here and no JACK server for its MIDI ports: " << why;
        jack.useInThisProcess();
    }
    std::filesystem::create_directories(testsupport::homePath("CONTROLLERS"));
    std::ofstream(testsupport::homePath("CONTROLLERS/scripted.map")) << "name Scripted\n"
                                                                         "port " << PortName << "\n"
                                                                         "note 1 11 button StartStopA\n"
                                                                         "cc 3 8 control CrossFader\n"
                                                                         "cc14 1 0 control PitchFaderA\n"
                                                                         "cc 1 99 control NoSuchFader\n"
                                                                         "lamp PlayA note 1 11\n"
                                                                         "note 1 33 touch A\n"
                                                                         "ccrel 1 33 jog A\n";
    startRun();
    // The controller is plugged in while the program runs.
    const RtMidi::Api api = alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
    LightMessages shown;  // outlives the port that writes into it
    std::unique_ptr<RtMidiOut> controller;
    std::unique_ptr<RtMidiIn> lights;
    try {
        controller = std::make_unique<RtMidiOut>(api, PortName);
        controller->openVirtualPort(PortName);
        lights = std::make_unique<RtMidiIn>(api, std::string(PortName) + " lights");
        lights->setCallback(&LightMessages::take, &shown);
        lights->openVirtualPort(std::string(PortName) + " lights");
    } catch (const RtMidiError& e) {
        FAIL() << "the virtual MIDI port does not open: " << e.getMessage();
    }
    const std::string track = shelltest::writeToneWav("tone.wav", 20.0);
    autoStartOnLoad = 0;
    decks[0].autoStart = 0;
    loadOntoDeck(0, track.c_str());
    ASSERT_TRUE(pumpUntil([] { return decks[0].loadComplete != 0; }, 5000));
    armToStart(DeckA);
    ASSERT_EQ(decks[0].playing.load(), 0u);
    ASSERT_TRUE(pumpUntil(portsOpen, 5000)) << "the program did not find the controller's ports";
    const std::vector<std::string> errors = controllerMappingErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("scripted.map: line 6: ", 0), 0u) << errors[0];

    auto send = [&](std::vector<unsigned char> message) { controller->sendMessage(&message); };
    send({0x90, 11, 127});
    send({0x80, 11, 0});
    ASSERT_TRUE(pumpUntil([] { return decks[0].playing != 0; }, 3000)) << "the note did not start Deck A";
    const double startedAt = decks[0].playPos;
    ASSERT_TRUE(pumpUntil([&] { return decks[0].playPos > startedAt + 44100; }, 3000));

    send({0xB2, 8, 0});
    ASSERT_TRUE(pumpUntil([] { return mixer.crossFader == 0.0; }, 3000));
    send({0xB2, 8, 127});
    ASSERT_TRUE(pumpUntil([] { return mixer.crossFader == 1.0; }, 3000)) << mixer.crossFader;
    EXPECT_DOUBLE_EQ(SkinControls[Skin::CrossFader].value, 1.0);

    // A 14-bit pitch fader: its pair lands on the value it means, as the mouse's would.
    send({0xB0, 0, 0x20});
    send({0xB0, 32, 0x11});
    const double meant = (0x20 * 128 + 0x11) / 16383.0;
    ASSERT_TRUE(pumpUntil([&] { return SkinControls[Skin::PitchFaderA].value == meant; }, 3000))
        << SkinControls[Skin::PitchFaderA].value;
    const double pitch = decks[0].pitch;
    setControlValue(Skin::PitchFaderA, meant);
    applyControlValue(Skin::PitchFaderA);
    EXPECT_EQ(decks[0].pitch.load(), pitch);

    // The jog wheel: touched, it stops the record under the hand; turned back, it scratches
    // back; let go, the motor plays on.
    const double touchedAt = decks[0].playPos;
    send({0x90, 33, 127});
    ASSERT_TRUE(pumpUntil([] { return decks[0].speed == 0.0; }, 3000)) << "the touched platter did not stop";
    for (int i = 0; i < 10; ++i)
        send({0xB0, 33, 0x7D});
    ASSERT_TRUE(pumpUntil([&] { return decks[0].playPos < touchedAt; }, 3000)) << "the jog wheel did not scratch";
    send({0x80, 33, 0});
    ASSERT_TRUE(pumpUntil([] { return JogWheelHeld == 0 && mixer.platterHeld == 0; }, 3000));
    const double releasedAt = decks[0].playPos;
    ASSERT_TRUE(pumpUntil([&] { return decks[0].playPos > releasedAt + 44100; }, 3000));

    // Stopped again by the same button.
    send({0x90, 11, 127});
    ASSERT_TRUE(pumpUntil([] { return decks[0].playing == 0; }, 3000));
    // The play light: lit at the start, dark at the stop, and nothing else but the dark
    // state sent as the port opened (which JACK may drop while it connects the port).
    const std::vector<unsigned char> lit = {0x90, 11, 127}, dark = {0x90, 11, 0};
    auto litThenDark = [&] {
        std::lock_guard hold(shown.lock);
        const auto& r = shown.received;
        return r.size() >= 2 && r[r.size() - 2] == lit && r.back() == dark;
    };
    ASSERT_TRUE(pumpUntil(litThenDark, 3000)) << shown.count();
    {
        std::lock_guard hold(shown.lock);
        EXPECT_LE(shown.received.size(), 3u);
        if (shown.received.size() == 3)
            EXPECT_EQ(shown.received[0], dark);
    }
    // Unplugged, its ports are let go.
    lights.reset();
    controller.reset();
    ASSERT_TRUE(pumpUntil([] { return openControllerPorts().empty(); }, 5000));
    ASSERT_TRUE(exitRun());
}
