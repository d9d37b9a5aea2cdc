// Movie files made by tests and tools: an MP4 (MPEG-4 part 2 picture, AAC sound) of solid-colour or
// painted frames and a sine tone or given sound, encoded with FFmpeg's own encoders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TestMovie {
    int width = 64, height = 48;
    int fps = 10;
    // The picture's fixed quantiser (2 keeps solid colours within a few levels; larger is smaller and
    // coarser) and the frames from one key frame to the next.
    int quantiser = 2;
    int keyInterval = 4;
    std::vector<uint32_t> frameColours;  // 0xRRGGBB, one frame each
    // When set, paints frame k (one for each entry of frameColours) as width x height RGB bytes
    // instead of its solid colour.
    std::function<void(int k, uint8_t* rgb)> paint;
    double toneHz = 440.0;               // 0: no sound track (unless `sound` is given)
    double toneAmplitude = 0.5;          // 0..1 of full scale
    // When not empty, the sound track instead of the tone: mono samples (-1..1) at soundRate, as long
    // as they are (the tone lasts as long as the picture).
    std::vector<float> sound;
    int soundRate = 22050;
};

// The MP4 file's bytes; empty when the encoders are missing.
std::string encodeTestMovie(const TestMovie& movie);
