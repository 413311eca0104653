#include "resources/content/SongRender.h"

#include "resources/content/DemoSongs.h"
#include "resources/content/DrumSounds.h"
#include "resources/content/SynthVoices.h"

#include <algorithm>
#include <cmath>

namespace {

struct StereoBus {
    std::vector<double> left;
    std::vector<double> right;

    explicit StereoBus(size_t frames) : left(frames, 0.0), right(frames, 0.0) {}

    void add(size_t frame, double l, double r)
    {
        if (frame < left.size()) {
            left[frame] += l;
            right[frame] += r;
        }
    }

    void addSound(const MonoSound& sound, size_t at, double gain, double pan)
    {
        const double gl = gain * std::sqrt(1.0 - pan);
        const double gr = gain * std::sqrt(pan);
        for (size_t i = 0; i < sound.size(); ++i)
            add(at + i, sound[i] * gl, sound[i] * gr);
    }
};

// Renders every part into one of two buses (drums, everything else) at its place in the
// arrangement; the kick ducks the other parts, and the sum is levelled at the end.
class SongBuilder {
public:
    explicit SongBuilder(const SongPlan& plan)
        : plan_(plan),
          sixteenth_(60.0 / plan.bpm / 4.0),
          frames_(static_cast<size_t>((plan.bars * 16 * sixteenth_ + 2.0) * ContentRate)),
          drums_(frames_),
          music_(frames_),
          duck_(frames_, 1.0)
    {
    }

    std::vector<std::int16_t> build()
    {
        placeDrums();
        placeBass();
        placePad();
        placeLead();
        return mixDown();
    }

private:
    size_t frameAt(int bar, double step) const
    {
        return static_cast<size_t>(std::llround((bar * 16 + step) * sixteenth_ * ContentRate));
    }

    int chordIndex(int bar) const { return (bar / plan_.barsPerChord) % 4; }

    bool kickBar(int bar) const
    {
        return bar < sections_.breakdown || bar >= sections_.drop;
    }

    void placeDrums()
    {
        const MonoSound kick = bassDrumSound();
        const MonoSound clap = clapSound();
        const MonoSound closedHat = closedHatSound();
        const MonoSound openHat = openHatSound();
        const MonoSound crash = crashSound();

        for (int bar = 0; bar <= plan_.bars; ++bar) {
            const bool last = bar == plan_.bars;
            const bool full = (bar >= sections_.groove && bar < sections_.breakdown) ||
                              (bar >= sections_.drop && bar < sections_.outro);
            for (int beat = 0; beat < 4; ++beat) {
                const int step = beat * 4;
                if (kickBar(bar) && !(last && beat > 0)) {
                    drums_.addSound(kick, frameAt(bar, step), 0.95, 0.5);
                    duckAt(frameAt(bar, step));
                }
                if (last || (bar >= sections_.breakdown && bar < sections_.drop))
                    continue;
                if (full) {
                    drums_.addSound(openHat, frameAt(bar, step + 2), 0.16, 0.6);
                    drums_.addSound(closedHat, frameAt(bar, step + 1), 0.07, 0.35);
                    drums_.addSound(closedHat, frameAt(bar, step + 3), 0.08, 0.65);
                    if (beat == 1 || beat == 3)
                        drums_.addSound(clap, frameAt(bar, step), 0.32, 0.45);
                } else {
                    drums_.addSound(closedHat, frameAt(bar, step + 2), 0.16, 0.55);
                    if (bar >= sections_.outro && (beat == 1 || beat == 3))
                        drums_.addSound(clap, frameAt(bar, step), 0.26, 0.45);
                }
            }
        }
        // The roll that leads into the drop: eighths, then sixteenths, growing louder.
        for (int i = 0; i < 24; ++i) {
            const int bar = sections_.drop - 2 + (i < 8 ? 0 : 1);
            const double step = i < 8 ? i * 2.0 : (i - 8);
            drums_.addSound(clap, frameAt(bar, step), 0.08 + 0.22 * i / 23.0, i % 2 ? 0.4 : 0.6);
        }
        for (int bar : {sections_.groove, sections_.lead, sections_.drop, sections_.outro, plan_.bars})
            drums_.addSound(crash, frameAt(bar, 0), 0.22, 0.5);
    }

    // The other parts make room for every kick: the pumping of a side-chain compressor.
    void duckAt(size_t frame)
    {
        const size_t length = static_cast<size_t>(0.3 * ContentRate);
        for (size_t i = 0; i < length && frame + i < frames_; ++i) {
            const double g = 1.0 - 0.6 * decay(i / ContentRate, 0.09);
            duck_[frame + i] = std::min(duck_[frame + i], g);
        }
    }

    void placeBass()
    {
        const double noteSeconds = sixteenth_ * 0.85;
        const size_t noteFrames = static_cast<size_t>(noteSeconds * ContentRate);
        for (int bar = 4; bar < plan_.bars; ++bar) {
            if (bar >= sections_.breakdown && bar < sections_.drop)
                continue;
            const double barGain = bar < sections_.groove ? 0.7 : bar >= sections_.outro
                                       ? 1.0 - 0.2 * (bar - sections_.outro) : 1.0;
            const int root = plan_.bassRoot + plan_.chords[chordIndex(bar)][0];
            for (int step = 0; step < 16; ++step) {
                const int kind = plan_.bassSteps[step];
                if (kind == 0)
                    continue;
                const double f = noteFrequency(root + (kind == 2 ? 12 : 0));
                const size_t start = frameAt(bar, step);
                SawOscillator saw;
                SquareOscillator sub;
                Biquad filter;
                for (size_t i = 0; i < noteFrames; ++i) {
                    const double t = i / ContentRate;
                    if (i % 32 == 0)
                        filter.set(Biquad::Kind::LowPass, 220.0 + 1400.0 * decay(t, 0.04), 1.4);
                    const double env = rise(t, 0.002) * std::min(1.0, (noteSeconds - t) / 0.01);
                    const double x = 0.7 * saw.next(f) + 0.5 * sub.next(f * 0.5);
                    const double v = filter.process(x) * env * 0.34 * barGain;
                    music_.add(start + i, v, v);
                }
            }
        }
    }

    void placePad()
    {
        static constexpr double detune[2][2] = {{-0.09, 0.06}, {0.08, -0.05}};  // semitones, per channel
        const int first = sections_.groove;
        const int end = sections_.outro;
        for (int bar = first; bar < end; bar += plan_.barsPerChord) {
            const auto& chord = plan_.chords[chordIndex(bar)];
            const size_t start = frameAt(bar, 0);
            const size_t length = frameAt(bar + plan_.barsPerChord, 0) - start;
            const double seconds = length / ContentRate;
            SawOscillator osc[2][3][2];
            double frequency[2][3][2];
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 3; ++n)
                    for (int d = 0; d < 2; ++d)
                        frequency[ch][n][d] = noteFrequency(plan_.bassRoot + 24 + chord[n] + detune[ch][d]);
            Biquad filter[2];
            for (size_t i = 0; i < length + static_cast<size_t>(0.08 * ContentRate); ++i) {
                const double t = i / ContentRate;
                // The break opens the filter slowly toward the drop.
                const double barPos = bar + t / (seconds / plan_.barsPerChord);
                double cutoff = 1500.0;
                if (barPos >= sections_.breakdown && barPos < sections_.drop)
                    cutoff = 700.0 + 3800.0 * (barPos - sections_.breakdown) / (sections_.drop - sections_.breakdown);
                if (i % 64 == 0)
                    for (auto& f : filter)
                        f.set(Biquad::Kind::LowPass, cutoff, 0.9);
                const double env = rise(t, 0.03) * (t < seconds ? 1.0 : decay(t - seconds, 0.02));
                double out[2] = {0.0, 0.0};
                for (int ch = 0; ch < 2; ++ch) {
                    for (int n = 0; n < 3; ++n)
                        for (int d = 0; d < 2; ++d)
                            out[ch] += osc[ch][n][d].next(frequency[ch][n][d]);
                    out[ch] = filter[ch].process(out[ch]) * env * 0.055;
                }
                if (start + i < frames_)
                    music_.add(start + i, out[0] * duck_[start + i], out[1] * duck_[start + i]);
            }
        }
    }

    void placeLead()
    {
        std::vector<double> lead(frames_, 0.0);
        const double noteSeconds = sixteenth_ * 1.6;
        const size_t noteFrames = static_cast<size_t>(noteSeconds * ContentRate);
        for (int bar = sections_.lead; bar < sections_.outro; ++bar) {
            const auto& chord = plan_.chords[chordIndex(bar)];
            for (int step = 0; step < 16; ++step) {
                const int tone = plan_.leadSteps[step];
                if (tone < 0)
                    continue;
                const int note = plan_.bassRoot + 36 + (tone == 3 ? chord[0] + 12 : chord[tone]);
                const double f = noteFrequency(note);
                const size_t start = frameAt(bar, step);
                SquareOscillator square;
                SawOscillator saw;
                Biquad filter;
                for (size_t i = 0; i < noteFrames && start + i < frames_; ++i) {
                    const double t = i / ContentRate;
                    if (i % 32 == 0)
                        filter.set(Biquad::Kind::LowPass, 900.0 + 4200.0 * decay(t, 0.06), 1.1);
                    const double env = rise(t, 0.002) * decay(t, 0.11) * std::min(1.0, (noteSeconds - t) / 0.01);
                    lead[start + i] += filter.process(0.6 * square.next(f) + 0.4 * saw.next(f * 1.003)) * env * 0.2;
                }
            }
        }
        // A ping-pong echo three sixteenths behind, alternating sides.
        const size_t delay = static_cast<size_t>(3.0 * sixteenth_ * ContentRate);
        std::vector<double> echoL(frames_, 0.0), echoR(frames_, 0.0);
        for (size_t n = 0; n < frames_; ++n) {
            if (n >= delay) {
                echoL[n] = 0.45 * lead[n - delay] + 0.4 * echoR[n - delay];
                echoR[n] = 0.4 * echoL[n - delay];
            }
            const double d = duck_[n];
            music_.add(n, (lead[n] * 0.85 + echoL[n] * 0.5) * d, (lead[n] * 0.85 + echoR[n] * 0.5) * d);
        }
    }

    std::vector<std::int16_t> mixDown() const
    {
        double peak = 0.0;
        for (size_t n = 0; n < frames_; ++n)
            peak = std::max({peak, std::fabs(drums_.left[n] + music_.left[n]), std::fabs(drums_.right[n] + music_.right[n])});
        const double drive = 1.3;
        const double scale = peak > 0.0 ? 1.0 / peak : 1.0;
        std::vector<std::int16_t> pcm(frames_ * 2);
        const size_t fadeFrom = frames_ - static_cast<size_t>(0.5 * ContentRate);
        for (size_t n = 0; n < frames_; ++n) {
            const double fade = n < fadeFrom ? 1.0 : 1.0 - static_cast<double>(n - fadeFrom) / (frames_ - fadeFrom);
            const double l = (drums_.left[n] + music_.left[n]) * scale;
            const double r = (drums_.right[n] + music_.right[n]) * scale;
            // A soft limiter: loud without clipping.
            pcm[2 * n] = static_cast<std::int16_t>(std::lround(30500.0 * std::tanh(drive * l) / std::tanh(drive) * fade));
            pcm[2 * n + 1] = static_cast<std::int16_t>(std::lround(30500.0 * std::tanh(drive * r) / std::tanh(drive) * fade));
        }
        return pcm;
    }

    const SongPlan& plan_;
    const DemoSections sections_ = DemoSongSections;
    const double sixteenth_;
    const size_t frames_;
    StereoBus drums_;
    StereoBus music_;
    std::vector<double> duck_;
};

}  // namespace

std::vector<std::int16_t> renderSong(const SongPlan& plan)
{
    return SongBuilder(plan).build();
}

SongPlan demoSongPlan(int song)
{
    SongPlan plan;
    plan.bpm = DemoSongs[song].bpm;
    plan.bars = DemoSongs[song].bars;
    if (song == 0) {
        // A minor: Am, F, C, G, two bars each; a rolling bass on the three off-sixteenths.
        plan.bassRoot = 33;
        plan.chords = {{{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}};
        plan.barsPerChord = 2;
        plan.bassSteps = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 2};
        plan.leadSteps = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 3, -1, 2, 1};
    } else {
        // D minor: Dm, Gm, Bb, A, one bar each; an off-beat bass with octave jumps.
        plan.bassRoot = 38;
        plan.chords = {{{0, 3, 7}, {5, 8, 12}, {-4, 0, 3}, {-5, -1, 2}}};
        plan.barsPerChord = 1;
        plan.bassSteps = {0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 1};
        plan.leadSteps = {3, -1, 0, 3, -1, 2, 3, -1, 1, -1, 3, 2, -1, 1, 0, -1};
    }
    return plan;
}
