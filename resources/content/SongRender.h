#pragma once
// A demonstration dance track: four-on-the-floor kick, hats, claps, a rolling bass, a pad
// and a plucked lead, arranged as intro, groove, break, drop and outro.
#include <array>
#include <cstdint>
#include <vector>

struct SongPlan {
    double bpm = 140.0;
    int bars = 40;                                // the arrangement; a short tail follows
    int bassRoot = 33;                            // MIDI note of the key's root in the bass
    std::array<std::array<int, 3>, 4> chords{};   // root, third, fifth in semitones from the key
    int barsPerChord = 2;
    std::array<int, 16> bassSteps{};              // per 16th: 0 rest, 1 root, 2 octave
    std::array<int, 16> leadSteps{};              // per 16th: chord tone 0..3 (3 = root up an octave), -1 rest
};

// The song as interleaved 16-bit stereo at 44100 Hz.
std::vector<std::int16_t> renderSong(const SongPlan& plan);

// The plans of the two demonstration songs (DemoSongs order).
SongPlan demoSongPlan(int song);
