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

inline constexpr std::array<DemoSong, 2> DemoSongs{{
    {"Vavozuzer ir Iviz.wma", "Vavozuzer ir Iviz", "Mixora Demo", "Trance", 140.0, 40},
    {"99 Red Balloons - Trance Edit.wma", "99 Red Balloons - Trance Edit", "Mixora Demo", "Trance", 141.86, 40},
}};
