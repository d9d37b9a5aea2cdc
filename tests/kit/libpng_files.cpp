/*
 * Builds a whole PNG file in memory with libpng: the write callback appends every byte libpng
 * emits to the returned string, the header and optional palette and transparency go out first,
 * then each row is packed from `sample` at the given bit depth and the image is written in one
 * call.
 */
#include "tests/kit/libpng_files.h"

std::string writePng(int w, int h, int colorType, int depth, int interlace,
                     const std::function<unsigned(int, int, int)>& sample, const std::vector<png_color>& palette,
                     const std::vector<png_byte>& alphas) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No flush callback is given, since appending to the string leaves nothing buffered.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            ((std::string*)png_get_io_ptr(p))->append((const char*)data, n);
        },
        nullptr);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, depth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), (int)palette.size());
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), (int)alphas.size(), nullptr);
    png_write_info(png, info);
    // A palette index counts as one sample, like a grey level.
    int channels = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE ? 1
                   : colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                ? 2
                   : colorType == PNG_COLOR_TYPE_RGB                                       ? 3
                                                                                           : 4;
    // Bits are rounded up to whole bytes; for example, a width of 3 in grey at depth 1 gives (3 +
    // 7) / 8 = 1 byte.
    size_t rowBytes = ((size_t)w * channels * depth + 7) / 8;
    // Starts at zero because samples narrower than a byte are ORed in.
    std::vector<png_byte> bytes(rowBytes * h, 0);
    std::vector<png_bytep> rowPointers((size_t)h);
    for (int y = 0; y < h; ++y) {
        png_bytep row = &bytes[rowBytes * y];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                unsigned v = sample(x, y, c);
                size_t bit = ((size_t)x * channels + c) * depth;
                // PNG stores 16-bit samples high byte first.
                if (depth == 16) {
                    row[bit / 8] = (png_byte)(v >> 8);
                    row[bit / 8 + 1] = (png_byte)v;
                } else if (depth == 8) {
                    row[bit / 8] = (png_byte)v;
                } else {
                    // Narrow samples fill each byte from its top bit; for example, at depth 2, x =
                    // 1 sits at bit 2 and shifts by 8 - 2 - 2 = 4.
                    row[bit / 8] |= (png_byte)(v << (8 - depth - bit % 8));
                }
            }
        rowPointers[(size_t)y] = row;
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
