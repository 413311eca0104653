#pragma once
// The two demonstration songs the first run puts into COMPRESSED: their file names, tags
// and tempi. The content maker synthesises and encodes them; the demo play list describes
// them with the same values.
#include <array>

struct DemoSong {
    const char* fileName;  // inside the COMPRESSED folder
    const char* title;
    const char* artist;
    const char* genre;
    double bpm;
    int bars;              // length of the arrangement in 4/4 bars
};

// Where the sections of both arrangements begin, in bars: the drums start alone, the bass
// joins at bar 4, the full groove at `groove`, the lead at `lead`; the break has no kick;
// the outro keeps the drums and a fading bass. The demo play list's regions are built on
// these bars.
struct DemoSections {
    int groove = 8;
    int lead = 16;
    int breakdown = 24;
    int drop = 28;
    int outro = 36;
};

inline constexpr DemoSections DemoSongSections{};

inline constexpr std::array<DemoSong, 2> DemoSongs{{
    {"Vavozuzer ir Iviz.wma", "Vavozuzer ir Iviz", "Mixora Demo", "Trance", 140.0, 40},
    {"99 Red Balloons - Trance Edit.wma", "99 Red Balloons - Trance Edit", "Mixora Demo", "Trance", 141.86, 40},
}};
