// Picture files made by tests and tools: PNG (RGBA or RGB) and 24-bit BMP from 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG of w x h pixels, row by row; with alpha an RGBA picture, else RGB (alpha dropped).
std::string pngFile(int w, int h, const std::vector<uint32_t>& argb, bool withAlpha = true);
// A picture of one colour.
std::string solidPng(int w, int h, uint32_t argb, bool withAlpha = true);
// A 24-bit bottom-up BMP.
std::string bmpFile(int w, int h, const std::vector<uint32_t>& argb);

// The boxes of an MP4 file that say what a movie is, written by hand: "ftyp", an empty "mdat" and a
// "moov" with a movie header (version 0 or 1) of the given time scale and duration and one track
// header of w x h. No frames: the headless kit plays a movie by these facts alone.
std::string mp4Skeleton(int w, int h, uint32_t timescale, uint64_t duration, int version = 0);
