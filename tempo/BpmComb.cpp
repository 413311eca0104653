#include "tempo/BpmComb.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tempoprobe {
namespace {

constexpr int kCandidates = bpm_comb::kCandidates;

// The score of every candidate with the finished bin `current`; earlier[back[i]] is the bin
// a lag before it. The candidates' lags run from 8 beats at 159.9 BPM (450 bins) to 16 beats
// at 80 BPM (1800 bins) and many candidates share one, so the difference to every lag is
// taken once, in a straight run, and then looked up. Built twice, for any x86-64 processor
// and for processors with AVX2; neither build fuses a multiply into an add, so both give
// the same bits.
constexpr int kFarthestBack = bpm_comb::kRingLength - 450;

typedef double Vec __attribute__((vector_size(32)));

__attribute__((always_inline)) inline void scoreAll(double* scores, const int* longBack, const int* shortBack,
                                                    double current, const double* earlier)
{
    double difference[kFarthestBack + 1];
    for (int back = 1; back <= kFarthestBack; ++back)
        difference[back] = std::fabs(current - earlier[back]);
    static_assert(kCandidates % 4 == 0);
    for (int i = 0; i < kCandidates; i += 4) {
        const int* l = longBack + i;
        const int* s = shortBack + i;
        const Vec longDifference = {difference[l[0]], difference[l[1]], difference[l[2]], difference[l[3]]};
        const Vec shortDifference = {difference[s[0]], difference[s[1]], difference[s[2]], difference[s[3]]};
        Vec score;
        std::memcpy(&score, scores + i, sizeof score);
        score = score * 0.999984 + longDifference + shortDifference;
        std::memcpy(scores + i, &score, sizeof score);
    }
}

void scorePlain(double* scores, const int* longBack, const int* shortBack, double current, const double* earlier)
{
    scoreAll(scores, longBack, shortBack, current, earlier);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void scoreWide(double* scores, const int* longBack, const int* shortBack,
                                               double current, const double* earlier)
{
    scoreAll(scores, longBack, shortBack, current, earlier);
}
#endif

// The build for this processor, chosen once.
struct Scorer {
    void (*score)(double*, const int*, const int*, double, const double*) = scorePlain;

    Scorer()
    {
#if defined(__x86_64__)
        __builtin_cpu_init();  // this runs among the constructors, maybe before libgcc's own
        if (__builtin_cpu_supports("avx2"))
            score = scoreWide;
#endif
    }
};

const Scorer scorer;

} // namespace

bpm_comb::bpm_comb()
{
    for (int i = 0; i < kCandidates; ++i) {
        const double beatSeconds = 60.0 / (lowestTempo + i * step);
        longBack[i] = kRingLength - static_cast<int>(kLongLagBeats * beatSeconds * kBinsPerSecond);
        shortBack[i] = kRingLength - static_cast<int>(kLongLagBeats / 2 * beatSeconds * kBinsPerSecond);
        assert(longBack[i] >= 1 && shortBack[i] <= kFarthestBack);
    }
}

void bpm_comb::finishBin()
{
    const double current = binSum;
    ring[position] = current;
    ring[position + kRingLength] = current;
    // ring[position + back] is the bin a lag earlier, wrapped around the ring.
    if (filled)
        scorer.score(scores, longBack, shortBack, current, ring + position);
    ++position;
    binFill = 0;
    // Only the 32 s and 120 s marks are ever compared against, so stopping the count
    // well past them keeps a stream of many hours from overflowing it.
    if (totalSamples <= INT_MAX - kSamplesPerBin)
        totalSamples += kSamplesPerBin;
    if (position == kRingLength) {
        position = 0;
        filled = true;
    }
    binSum = 0.0;
}

double bpm_comb::search()
{
    int best = 0;
    for (int i = 1; i < kCandidates; ++i)
        if (scores[i] < scores[best])
            best = i;
    const double min = scores[best];

    // Tempos in tenths of a BPM keep the "more than 0.4 BPM away" tests exact. The second
    // best must not be the best's neighbour, half or double.
    const int bestTenths = 800 + best;
    int second = -1;
    for (int i = 0; i < kCandidates; ++i) {
        const int tenths = 800 + i;
        if (std::abs(tenths - bestTenths) > 4 && std::abs(tenths - 2 * bestTenths) > 8
            && std::abs(2 * tenths - bestTenths) > 4
            && (second < 0 || scores[i] < scores[second]))
            second = i;
    }
    if (min > 0.0 && second >= 0)
        confidence = 1.0 - min / scores[second];
    return lowestTempo + best * step;
}

double bpm_comb::score()
{
    if (!filled)
        return 0.0;
    search();
    const long long received = static_cast<long long>(totalSamples) + binFill;
    if (received < 32 * 44100)
        return confidence * 10.0;
    if (received < 120 * 44100)
        return confidence * 40.0;
    return confidence * 100.0;
}

void bpm_comb::reset()
{
    for (double& s : scores)
        s = 0.0;
    // The first bin after a reset goes on from what position 0 held, as the sum kept in
    // place there always has.
    if (position != 0)
        binSum = ring[0];
    position = 0;
    binFill = 0;
    totalSamples = 0;
    filled = false;
}

} // namespace tempoprobe
