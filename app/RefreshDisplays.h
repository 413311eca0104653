#pragma once
// The display items of the refresh tick, each drawn into BackBuffer under BlitLock and
// marked for the screen. Refresh thread (tests call them directly).
#include "engine/Deck.h"

#include <cstdint>
#include <string>

// The beat display (control 98): one second of each deck's overview around its play
// position, Deck A hanging from the top edge, Deck B standing on the bottom edge.
inline constexpr int BeatDisplayLeft = 349, BeatDisplayTop = 28, BeatDisplayRight = 581, BeatDisplayBottom = 82;
void drawBeatDisplay();

// The meters and readouts skip drawing what they showed already; this makes the next pass
// draw everything (once a second, and after the skin was drawn anew).
void forgetDrawnDisplays();

// The lamp of the monitored deck, on in one call and off in the next.
void drawMonitorLamps();

// The five vertical meter pairs and the horizontal master pair, each value then lowered
// by 0.01 (skipped, decay included, with "Disable VU Displays").
void drawLevelMeters();

// The tempo the deck is playing at (bpm x speed, two decimals) in its readout.
void drawTempoReadout(DeckId id);
// The readout's text for a deck: fixedToText(bpm x speed, 2).
std::string tempoReadoutText(DeckId id);

// While recording: the disk guard, the recording time and the blinking record lamp.
void drawRecordingIndicator();

// The platters turn by their spin; a platter whose picture changes is redrawn, at most
// once per 32 ticks (the screen's frame).
void animateTurntables();

// Window title, size and stacking order, queued to MainWindow.
void showWindowTitle();
void keepWindowSize();
void bringWindowToFront();

// Free space of the data folder's file system in MiB (rounded), and the two status texts
// (fields 4 and 5) that show it and the memory the decks and the sampler hold.
uint32_t measureDiskFreeMb();
void showDiskAndMemoryStatus();
std::string diskStatusText(uint32_t freeMb);
std::string memoryStatusText();

// The mount point of the data folder ("/" for most), shown where a drive letter would be.
// Found once per run.
void findDataMountPoint();
