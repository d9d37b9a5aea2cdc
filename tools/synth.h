// The sample generators' small synthesiser: mono float samples at one rate, notes with a soft attack
// and a decay, simple tunes over a bass line. Plain arithmetic with no random input, so the same
// call always gives the same samples. Used by the sample sounds and the ending movie's sound track.
#pragma once

#include <cstddef>
#include <vector>

namespace synth {

constexpr int kRate = 22050;

using Samples = std::vector<float>;

// Grows `s` with silence to at least n samples.
void ensure(Samples& s, size_t n);

// A note with a soft attack and an exponential decay, added at `start` seconds.
void note(Samples& s, double start, double seconds, double freq, double amp, double decay = 3.0, int harmonics = 3);

// The frequency of a semitone counted from C4 (0 = C4, 9 = A4 at 440 Hz).
double pitch(int semitone);

// A simple tune: a melody over a bass line, each given as semitones from C4 (-99 a rest), one beat each.
Samples tune(const std::vector<int>& melody, const std::vector<int>& bass, double beat, int repeats, double amp);

// Scales the samples so that the loudest one is `peak`.
void normalise(Samples& s, float peak);

}  // namespace synth
