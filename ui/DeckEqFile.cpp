#include "ui/DeckEqFile.h"

#include "engine/DeckEq.h"
#include "engine/ProgramFolder.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr const char* BandNames[kEqBands] = {"low", "mid", "high"};

}  // namespace

std::string deckEqPath() { return programFolder() + "deckeq.txt"; }

void loadDeckEq()
{
    resetDeckEq();
    std::ifstream in(deckEqPath());
    std::string line;
    while (std::getline(in, line)) {
        char deck = 0;
        char band[8] = {};
        double value = 0.0;
        unsigned kill = 0;
        if (std::sscanf(line.c_str(), "%c.%7[a-z]=%lf kill=%u", &deck, band, &value, &kill) != 4)
            continue;
        if ((deck != 'a' && deck != 'b') || kill > 1 || !(value >= 0.0 && value <= 1.0))
            continue;
        for (uint32_t b = 0; b < kEqBands; ++b)
            if (std::string(band) == BandNames[b]) {
                const DeckId id = deck == 'a' ? DeckA : DeckB;
                setDeckEq(id, EqBand(b), value);
                setDeckEqKill(id, EqBand(b), kill != 0);
            }
    }
}

bool storeDeckEq()
{
    const std::string path = deckEqPath();
    const std::string part = path + ".new";
    {
        std::ofstream out(part, std::ios::trunc);
        if (!out)
            return false;
        for (uint32_t id = 0; id < 2; ++id)
            for (uint32_t b = 0; b < kEqBands; ++b) {
                char line[64];
                std::snprintf(line, sizeof line, "%c.%s=%.6f kill=%u\n", id == DeckA ? 'a' : 'b',
                              BandNames[b], deckEqControls[id].value[b].load(),
                              deckEqControls[id].kill[b].load());
                out << line;
            }
        if (!out.flush())
            return false;
    }
    // Renamed into place whole, so a crash never leaves half a file.
    return std::rename(part.c_str(), path.c_str()) == 0;
}
