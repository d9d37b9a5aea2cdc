// Sound files made by tests and tools: a sine tone as Ogg Vorbis or Ogg Opus.
#pragma once

#include <string>

// A tone of `frequency` Hz at `amplitude` (0..1 of full scale) lasting `seconds`, in every channel.
std::string oggVorbisTone(int rate, int channels, double seconds, double frequency, double amplitude);
// The same as Ogg Opus (48 kHz, one or two channels).
std::string oggOpusTone(int channels, double seconds, double frequency, double amplitude);
