/*
 * Implements the synthesiser. Each note sums sines at the harmonics with weights 1/h², shapes them
 * with an envelope and adds them into a buffer that grows as needed. tune places melody notes one
 * beat apart, with a bass note an octave lower on every second beat. normalise is applied
 * afterwards to the mixed result.
 */
#include "tools/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void ensure(Samples& s, size_t n) {
    if (s.size() < n) s.resize(n, 0.0f);
}

void note(Samples& s, double start, double seconds, double freq, double amp, double decay, int harmonics) {
    size_t first = (size_t)std::lround(start * kRate), n = (size_t)std::lround(seconds * kRate);
    ensure(s, first + n);
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate;
        // The envelope rises linearly over 10 ms, decays exponentially, and fades linearly over
        // the last 20 ms, so each note ends at zero.
        double env = std::min(1.0, t / 0.01) * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.02);
        double v = 0;
        // With four harmonics, the fourth has 1/16 the weight of the fundamental.
        for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * kPi * freq * h * t) / (h * h);
        s[first + i] += (float)(amp * env * v);
    }
}

double pitch(int semitone) { return 440.0 * std::pow(2.0, (semitone - 9) / 12.0); }

Samples tune(const std::vector<int>& melody, const std::vector<int>& bass, double beat, int repeats, double amp) {
    Samples s;
    double t = 0;
    for (int r = 0; r < repeats; ++r) {
        for (size_t k = 0; k < melody.size(); ++k) {
            if (melody[k] > -99) note(s, t + k * beat, beat * 1.8, pitch(melody[k]), amp, 2.5, 4);
            // Bass entry k/2 plays on even melody steps and rings for 2.2 beats.
            if (k % 2 == 0 && k / 2 < bass.size() && bass[k / 2] > -99)
                note(s, t + k * beat, beat * 2.2, pitch(bass[k / 2] - 12), amp * 0.6, 1.5, 2);
        }
        t += melody.size() * beat;
    }
    // A second of silence follows the last repeat, so decaying tails are not cut off.
    ensure(s, (size_t)std::lround((t + 1.0) * kRate));
    return s;
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer stays unchanged and is never divided by zero.
    if (m > 0)
        for (float& v : s) v = v * peak / m;
}

}  // namespace synth
