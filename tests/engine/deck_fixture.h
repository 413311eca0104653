#pragma once
// A rig for the loader, transport and effects tests: fresh engine records and deck
// settings, and hooks that keep what the engine asked of the layers above (messages, lamps,
// control values, strip texts) so a test can check it. Pool and play-list hooks stay empty
// unless a test sets them.
#include "engine/Deck.h"
#include "engine/EngineOptions.h"
#include "engine/ShellServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace decktest {

struct Seen {
    struct Message {
        std::string text;
        std::string caption;
    };
    std::vector<Message> messages;
    std::map<int, double> controls;  // last value per control
    std::map<int, bool> lamps;       // last state per lamp
    std::map<int, std::string> trackText;
    std::map<int, std::string> status;
    int liveColumns[2] = {0, 0};
    int progressCalls = 0;
    std::function<void()> onPump;  // runs inside the loader's message pump
    int pumps = 0;
};

// What the hooks have seen in the running test.
Seen& seen();

class DeckTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Deck id with `bytes` of silent PCM in a buffer of this fixture, markers {0}, at pos.
    void giveAudio(DeckId id, uint32_t bytes, double pos = 0.0);

    std::vector<int16_t> pcm[2];
    std::vector<MarkerEntry> markers[2];
};

}  // namespace decktest
