#pragma once
// DeckHooks: what the loader, the transport and the deck effects need from the layers above
// the engine (main loop, user dialogs, media pool, play list, skin). Start-up fills them:
// the library part with bindDeckLoaderToLibrary (pool, play list, dialogs, settings, time
// text), the application with the main-loop pump, the Auto DJ switch and the skin drawing
// (BindDeckDisplay). Every hook may stay empty: the engine then does without it (no pump,
// no message, no pool, nothing drawn). Hooks are called on the thread noted beside them.
#include <cstdint>

struct MediaInfo;

// A play-list entry as the loader needs it (fromPlaylist loads).
struct DeckEntryInfo {
    double bpm = 0.0;
    bool bpmKnown = false;
    int64_t regions[5][2] = {};  // start, end in 100 ns units
};

struct DeckHooks {
    // --- main loop (main thread) ---
    // Dispatches the waiting window messages once (PumpAndIdle). Commands run nested inside.
    void (*pumpMessages)() = nullptr;
    // True while Auto DJ is on. Any thread.
    bool (*autoDjEnabled)() = nullptr;

    // --- user dialogs (main thread) ---
    // A message box with one OK button.
    void (*showMessage)(const char* text, const char* caption) = nullptr;

    // --- media pool and play list (main thread) ---
    // The tempo of the first pool record whose path matches (compared upper-cased). False
    // when the pool has no such record.
    bool (*findPoolTempo)(const char* path, double& bpm, bool& bpmKnown) = nullptr;
    // Appends a record for a file new to the pool: the tags of info, its duration, bpm, and
    // the tempo-known flag set.
    void (*addPoolRecord)(const MediaInfo& info, double bpm) = nullptr;
    // Play-list entry `index`; false when there is none.
    bool (*playlistEntry)(uint32_t index, DeckEntryInfo& entry) = nullptr;
    // Stores region k (start, end in 100 ns units) in play-list entry `index` and marks the
    // list modified; nothing when there is no such entry.
    void (*storePlaylistRegion)(uint32_t index, int k, int64_t start, int64_t end) = nullptr;

    // --- text (main thread) ---
    // A duration in 100 ns units as the shell writes it ("3:25").
    const char* (*durationText)(int64_t units) = nullptr;

    // --- skin (main thread and refresh thread; the implementations take BlitLock) ---
    // A control's value changed: store it in the skin's control table and redraw it.
    // Controls: 31, 35 level faders; 32 monitor fader; 36 cross-fader; 37, 38 pitch
    // faders; 60, 61 tone arms.
    void (*controlChanged)(int control, double value) = nullptr;
    // A lamp or switch goes on or off: 43, 44 play lamps; 45, 46 monitor switches; 47 the
    // pitch-synchronise switch; 92, 93 beat lamps.
    void (*lampChanged)(int control, bool lit) = nullptr;
    // A load starts: clear and redraw the deck's waveform strip with its loop-region
    // display, and the beat display.
    void (*clearDeckDisplays)(int deck) = nullptr;
    // The live waveform: one vertical line in column 0 .. 347 of the deck's waveform strip
    // from low to high (fractions of the strip's height, -0.94 .. 0.94), then the strip to
    // the screen.
    void (*drawLiveWaveform)(int deck, int column, double low, double high) = nullptr;
    // The title strip (control 94 or 95) filled to `percent` with `text` over it.
    void (*showLoadProgress)(int deck, double percent, const char* text) = nullptr;
    // The title strip showing `text` alone ("" clears it).
    void (*showTrackText)(int deck, const char* text) = nullptr;
    // The deck's loop region or cue changed: redraw the position and loop overlays.
    void (*loopRegionChanged)(int deck) = nullptr;
    // A status-strip field (1 Deck A's time-stretch, 2 Deck B's) shows text.
    void (*showStatusText)(int field, const char* text) = nullptr;
    // Returns once no display refresh tick is drawing from a deck's overview (a bounded
    // wait); the loader calls it before it frees an overview.
    void (*waitForDisplayTick)() = nullptr;
};

inline DeckHooks deckHooks;
