// VdSampleSounds: synthesises the sample station's music and sound effects (tr01 .. tr32 and tr01u)
// as Ogg Vorbis: short tones and chimes, noise for the mechanical effects, simple tunes for the music.
//
//   VdSampleSounds OUTPUT      writes OUTPUT/Vd2023a/Vd2023trNN.ogg
//
// Noise comes from a fixed-seed generator, so every run writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sound_files.h"
#include "tools/synth.h"

namespace {

using synth::kRate;
using synth::normalise;
using synth::note;
using synth::pitch;
using synth::Samples;
using synth::tune;
constexpr double kPi = 3.14159265358979323846;

// A fixed linear congruential generator: the same noise on every build.
struct Noise {
    uint32_t state = 20231;
    float next() {
        state = state * 1664525u + 1013904223u;
        return (float)((state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }
};

// Filtered noise with an envelope: hiss, clank and rumble.
void noise(Samples& s, double start, double seconds, double amp, double smooth, double decay, Noise& rng) {
    size_t first = (size_t)std::lround(start * kRate), n = (size_t)std::lround(seconds * kRate);
    synth::ensure(s, first + n);
    double y = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate;
        y += (rng.next() - y) * smooth;
        double env = std::min(1.0, t / 0.005) * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.02);
        s[first + i] += (float)(amp * env * y);
    }
}

// A rising or falling hum: the traction motors of an electric train, or a diesel's engine.
void sweep(Samples& s, double start, double seconds, double f0, double f1, double amp, int harmonics) {
    size_t first = (size_t)std::lround(start * kRate), n = (size_t)std::lround(seconds * kRate);
    synth::ensure(s, first + n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate, f = f0 + (f1 - f0) * t / seconds;
        phase += 2 * kPi * f / kRate;
        double env = std::min(1.0, t / 0.3) * std::min(1.0, (seconds - t) / 0.5);
        double v = 0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / h;
        s[first + i] += (float)(amp * env * v);
    }
}

std::string gOut;

void write(const std::string& name, Samples s, float peak = 0.7f) {
    normalise(s, peak);
    std::string bytes = oggVorbisSamples(kRate, 1, s, 0.3f);
    std::filesystem::path path = std::filesystem::path(gOut) / "Vd2023a" / ("Vd2023" + name + ".ogg");
    std::filesystem::create_directories(path.parent_path());
    std::string temporary = path.string() + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (bytes.empty() || !f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "VdSampleSounds: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
    std::filesystem::rename(temporary, path);
}

// [SECTION] Music

// The pentatonic tunes of the day: title, morning, day, afternoon, evening, night, late night.
void music() {
    const int R = -99;
    write("tr01", tune({12, 14, 16, 19, 21, 19, 16, 14, 12, 9, 12, 14, 16, R, 14, R},
                       {0, 5, 7, 0, 9, 5, 7, 0}, 0.32, 3, 0.5));
    write("tr01u", tune({16, 19, 21, 24, 21, 19, 16, 14, 16, 19, 16, 14, 12, R, 12, R},
                        {0, 9, 5, 7, 0, 9, 7, 0}, 0.32, 3, 0.5));
    write("tr02", tune({12, 16, 19, 24, 23, 19, 16, 19, 21, 24, 26, 24, R, 24, R, R},
                       {0, 4, 5, 7, 9, 5, 7, 0}, 0.45, 2, 0.5));
    const std::vector<int> dayTunes[6] = {
        {7, 9, 12, 14, 12, 9, 7, 4, 7, 9, 12, R},
        {12, 14, 16, 14, 12, 9, 12, 14, 16, 19, 16, R},
        {16, 14, 12, 14, 16, 19, 21, 19, 16, 14, 12, R},
        {9, 12, 14, 16, 14, 12, 9, 7, 9, 12, 9, R},
        {4, 7, 9, 7, 4, 2, 4, 7, 9, 12, 9, R},
        {0, 4, 7, 9, 7, 4, 2, 0, 2, 4, 0, R},
    };
    for (int k = 0; k < 6; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "tr%02d", 3 + k);
        write(name, tune(dayTunes[k], {0, 5, 7, 0, 9, 7}, 0.4 + 0.04 * k, 3, 0.35), 0.5f);
    }
    write("tr10", tune({12, 9, 7, 4, 7, 9, 7, 4, 2, 0, R, R}, {0, 9, 5, 7, 0, 0}, 0.5, 2, 0.4));
}

// [SECTION] Effects

void effects() {
    Noise rng;
    {   // tr09: a train appears at its entrance: a short two-tone bell.
        Samples s;
        note(s, 0.0, 0.6, pitch(19), 0.6, 5, 3);
        note(s, 0.18, 0.7, pitch(24), 0.6, 5, 3);
        write("tr09", s);
    }
    {   // tr11: a command was taken: a click and a blip.
        Samples s;
        noise(s, 0.0, 0.03, 0.5, 0.8, 60, rng);
        note(s, 0.02, 0.12, pitch(28), 0.5, 20, 2);
        write("tr11", s, 0.5f);
    }
    {   // tr12: a train waits for the player's choice: a rising three-note chime, twice.
        Samples s;
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 3; ++k) note(s, 0.6 * r + 0.15 * k, 0.5, pitch(16 + 3 * k), 0.5, 6, 3);
        write("tr12", s);
    }
    {   // tr13: a warning buzzer.
        Samples s;
        for (int k = 0; k < 3; ++k) sweep(s, 0.25 * k, 0.18, 220, 220, 0.4, 5);
        write("tr13", s, 0.5f);
    }
    // tr14 .. tr18, tr22 .. tr24, tr27 .. tr32: departure and start sounds of the vehicles; each number
    // has its own motor or engine character.
    struct Drive { int number; double f0, f1, seconds; int harmonics; double hiss; };
    const Drive drives[] = {
        {14, 60, 90, 4.0, 7, 0.05},    // diesel railcar: a low engine note
        {15, 70, 110, 4.0, 6, 0.05},
        {16, 300, 900, 4.5, 3, 0.02},  // rapid EMU: inverter whine
        {17, 250, 700, 4.5, 3, 0.02},
        {18, 200, 1100, 5.0, 2, 0.02}, // local EMU
        {22, 350, 1300, 5.0, 2, 0.02}, // limited express
        {23, 320, 1200, 5.0, 2, 0.02},
        {24, 180, 500, 4.0, 4, 0.04},
        {27, 220, 800, 4.5, 2, 0.02},
        {28, 240, 900, 4.5, 3, 0.03},  // the fallback for unknown numbers
        {29, 100, 300, 4.0, 5, 0.04},
        {30, 140, 420, 4.0, 4, 0.04},
        {31, 400, 1400, 4.5, 2, 0.02},
        {32, 90, 160, 4.0, 6, 0.05},
    };
    for (const Drive& d : drives) {
        Samples s;
        sweep(s, 0.0, d.seconds, d.f0, d.f1, 0.3, d.harmonics);
        noise(s, 0.0, d.seconds, d.hiss * 6, 0.05, 0.2, rng);
        char name[8];
        std::snprintf(name, sizeof name, "tr%02d", d.number);
        write(name, s, 0.5f);
    }
    {   // tr19, tr20, tr21: arrivals: brakes and the release hiss, softer or with a chime.
        for (int k = 0; k < 3; ++k) {
            Samples s;
            sweep(s, 0.0, 2.5, 700 - 100 * k, 120, 0.2, 2);
            noise(s, 2.3, 1.2, 0.8, 0.6, 2.5, rng);
            if (k == 2) note(s, 0.0, 0.8, pitch(24), 0.4, 4, 3);
            char name[8];
            std::snprintf(name, sizeof name, "tr%02d", 19 + k);
            write(name, s, 0.5f);
        }
    }
    {   // tr25: the departure announcement's chime, four notes.
        Samples s;
        const int notes[4] = {16, 12, 14, 7};
        for (int k = 0; k < 4; ++k) note(s, 0.35 * k, 0.9, pitch(notes[k]), 0.5, 3, 3);
        write("tr25", s);
    }
    {   // tr26: coupling: two heavy clanks.
        Samples s;
        noise(s, 0.0, 0.25, 1.0, 0.3, 18, rng);
        note(s, 0.0, 0.3, 90, 0.6, 15, 5);
        noise(s, 0.35, 0.25, 0.7, 0.3, 18, rng);
        write("tr26", s, 0.8f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: VdSampleSounds OUTPUT\n");
        return 2;
    }
    gOut = argv[1];
    music();
    effects();
    return 0;
}
