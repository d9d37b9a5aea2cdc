// Sound files made by tests and tools: a sine tone as Ogg Vorbis or Ogg Opus.
#pragma once

#include <string>
#include <vector>

// A tone of `frequency` Hz at `amplitude` (0..1 of full scale) lasting `seconds`, in every channel.
std::string oggVorbisTone(int rate, int channels, double seconds, double frequency, double amplitude);
// Interleaved samples (-1..1, `channels` per frame) as Ogg Vorbis at the given VBR quality. The same
// samples always give the same bytes: the stream serial is fixed and nothing depends on the clock.
std::string oggVorbisSamples(int rate, int channels, const std::vector<float>& samples, float quality = 0.5f);
// The same as Ogg Opus (48 kHz, one or two channels).
std::string oggOpusTone(int channels, double seconds, double frequency, double amplitude);
