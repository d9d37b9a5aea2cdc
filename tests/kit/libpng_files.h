// PNG files written by libpng itself, of any colour type, bit depth and interlacing: what the kit's
// decoder is compared on.
#pragma once

#include <png.h>

#include <functional>
#include <string>
#include <vector>

// A PNG written by libpng: `sample(x, y, channel)` gives each sample of the colour type at the bit depth;
// a palette picture takes `palette` (RGB triples) and `alphas` (its tRNS entries).
std::string writePng(int w, int h, int colorType, int depth, int interlace,
                     const std::function<unsigned(int, int, int)>& sample, const std::vector<png_color>& palette = {},
                     const std::vector<png_byte>& alphas = {});
