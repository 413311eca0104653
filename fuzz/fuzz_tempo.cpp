// The tempo library's interface driven by arbitrary input: parameter writes with any id and
// value (NaN and infinities included) and samples of any float value, in any order. Every
// read stays a finite number and the tempo is never negative.
#include "tempo/TempoProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    void* probe = BPM_Create();
    if (!probe)
        std::abort();
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++];
        if (op < 0xF0) {
            // A run of samples: op decides how many times each of the next float is fed.
            float sample = 0.0f;
            if (size - at < sizeof sample)
                break;
            std::memcpy(&sample, data + at, sizeof sample);
            at += sizeof sample;
            for (int i = 0; i <= op % 64 * 16; ++i)
                BPM_AddSample(probe, i % 2 ? sample : -sample);
            continue;
        }
        double value = 0.0;
        if (size - at < 1 + sizeof value)
            break;
        const int id = int(std::int8_t(data[at++]));
        std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        if (op & 1)
            (void)BPM_setFFTParameter(probe, id, value);
        else
            (void)BPM_setParameter(probe, id, value);
    }
    for (int id = -1; id <= 9; ++id) {
        if (!std::isfinite(BPM_getParameter(probe, id)) || !std::isfinite(BPM_getFFTParameter(probe, id)))
            std::abort();
    }
    const double tempo = BPM_getParameter(probe, 0);
    if (tempo < 0.0)
        std::abort();
    BPM_Destroy(probe);
    return 0;
}
