// SDL backend pictures: PNG (libpng, from memory, gamma left alone) and BMP decoding, image textures,
// drawing with SDL's renderer, the blend-mask transition on the processor, screen reads and the PNG
// screenshot writer.
//
// A loaded PNG is checked whole at its load (header, every chunk, the checksums) and decoded ahead on
// worker threads while the program goes on loading; at its first drawing or first pixel read the main
// thread takes its pixels (waiting for that picture only) into its texture, and its file bytes are
// dropped.
#include <png.h>
#include <sys/mman.h>
#include <zlib.h>


#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/sdl/sdl_blend_rows.h"
#include "kit/sdl/sdl_internal.h"

namespace sdlkit {

namespace {

// [SECTION] image table

struct DecodeJob;

struct SdlImage {
    int live = 0;
    SDL_Texture* tex = nullptr;  // nullptr while a loaded picture was not yet drawn
    int w = 0, h = 0;
    int alpha = 1;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // A loaded PNG not yet decoded; emptied when it is.
    std::vector<unsigned char> file;
    // A loaded PNG being decoded ahead on a worker (which holds the file's bytes meanwhile); taken at
    // the picture's first use.
    std::shared_ptr<DecodeJob> job;
    int blank = 0;  // made by createImage and not yet used: its texture comes at its first use
    int broken = 0;  // its pixels could not be decoded: it draws nothing
    // Every pixel of its texture is opaque (a decoded picture without a transparent pixel, its keyed
    // black included, and not changed since): a plain copy of it onto the screen needs no blending.
    int opaque = 0;
    // A copy of the texture's pixels for the blend transition, read back when first needed and
    // dropped whenever the texture changes. A BMP (or a PNG first used as a blend's picture or mask)
    // is decoded into it, and its texture is made from it at its first drawing.
    std::vector<uint32_t> pixels;
    int pixelsValid = 0;
    // The level of every pixel ((red + green + blue) / 3) for a picture used as a blend's mask, made at
    // that first use and dropped with the pixel copy. A grey BMP (the screen-sized blend mask) keeps only
    // these from its load: its colours are its levels, and its pixel copy is made from them if it is
    // ever drawn or blended itself.
    std::vector<uint8_t> levels;
    int levelsValid = 0;
    // Blend drawings that read the picture's pixels from its texture straight into the blend's scratch
    // texture, without a pixel copy of their own (see drawBlend).
    int blendReads = 0;
    // The parts of a large picture that hold a pixel not wholly transparent, a band of rows at a time
    // (see visibleParts), known while partsKnown: a blended copy draws only them. partsAsked: drawn
    // blended once since its pixels last changed.
    std::vector<SDL_Rect> parts;
    int partsKnown = 0, partsAsked = 0;
    // Stretched copies of the picture for a blended linear stretch that repeats (the title's panel frames,
    // drawn at the same sizes every frame; see stretchedCopy). Dropped whenever the pixels change.
    struct Stretched {
        SDL_Texture* tex = nullptr;  // made at the drawing's second time
        SDL_Rect src{};
        int w = 0, h = 0;
        int uses = 0;
        std::vector<uint32_t> pixels;  // the copy's, read back when it was made (empty if they could not be)
    };
    std::vector<Stretched> stretched;
};

std::vector<SdlImage> images;
int targetImage = -1;  // -1: the screen
SDL_Texture* scratch = nullptr;
int scratchW = 0, scratchH = 0;
std::vector<int> blendColumns;
std::vector<uint8_t> blendAlphas;  // a row's alphas from its mask levels
std::vector<uint32_t> blendBeneath;  // a band of the target beneath a blend
int ownBlending = -1;  // the kit blends as the renderer does (see overPixel()); -1 not yet checked
int ownBlendingOn = 1;

SdlImage* imageOf(int image) {
    if (image < 0 || (size_t)image >= images.size() || !images[image].live) return nullptr;
    return &images[image];
}

// The picture's pixels changed: what was worked out from them goes.
void pixelsChanged(SdlImage& im) {
    im.partsKnown = im.partsAsked = 0;
    for (SdlImage::Stretched& s : im.stretched)
        if (s.tex) SDL_DestroyTexture(s.tex);
    im.stretched.clear();
}

// Something was drawn into the current target: its pixel copy is out of date.
void touchTarget() {
    if (SdlImage* t = imageOf(targetImage)) {
        t->pixelsValid = 0;
        t->levelsValid = 0;
        t->opaque = 0;
        pixelsChanged(*t);
    }
}

int opaqueCopiesOn = 1;
long blendTextureReads = 0;
long opaqueCopyCount = 0;

int allOpaque(const uint32_t* pixels, size_t count) {
    uint32_t all = 0xFF000000u;
    for (size_t i = 0; i < count; ++i) all &= pixels[i];
    return all == 0xFF000000u;
}

int addImage(SDL_Texture* tex, int w, int h, int alpha) {
    size_t slot = 0;
    while (slot < images.size() && images[slot].live) ++slot;
    if (slot == images.size()) images.emplace_back();
    SdlImage& im = images[slot];
    im.live = 1;
    im.tex = tex;
    im.w = w;
    im.h = h;
    im.alpha = alpha;
    im.file.clear();
    im.job.reset();
    im.blank = 0;
    im.broken = 0;
    im.opaque = 0;
    pixelsChanged(im);
    im.parts.clear();
    im.pixels.clear();
    im.pixelsValid = 0;
    im.levels.clear();
    im.levelsValid = 0;
    im.blendReads = 0;
    return (int)slot;
}

SDL_Texture* newTexture(int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    }
    return tex;
}

int haveTexture(SdlImage& im);
int decodeFileToPixels(SdlImage& im);

int ensurePixels(SdlImage& im) {
    if (!im.tex && !decodeFileToPixels(im)) return 0;
    if (im.pixelsValid) return 1;
    im.pixels.assign((size_t)im.w * im.h, 0);
    // Changing the render target drops the clip rectangle; a clipped redraw of the screen goes on with it.
    SDL_Rect clip{};
    SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_SetRenderTarget(renderer, im.tex);
    int ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, im.pixels.data(), im.w * 4) == 0;
    restoreDrawTarget();
    if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    im.pixelsValid = ok;
    return ok;
}

// A blended copy leaves the pixels beneath a wholly transparent pixel as they are, so a large picture
// that is mostly transparent (a screen-sized overlay with a panel on it) is drawn blended by its parts
// alone: a band of rows at a time, the columns from its first to its last pixel not wholly transparent,
// bands of the same columns joined. Worked out from the texture's pixels at the second blended copy of
// the same pixels (a picture drawn into before every drawing is not read back each time), whose copy is
// kept; before that, and for a small picture or one whose pixels cannot be read, the picture is one part.
constexpr long kPartsFrom = 256 * 256;
constexpr int kPartRows = 16, kMostParts = 64;
int partCopiesOn = 1;
long partCopyCount = 0;
long ownBlendCopyCount = 0;  // plain blended copies the kit worked out (see blendOverByKit)

const std::vector<SDL_Rect>& visibleParts(SdlImage& im) {
    if (im.partsKnown) return im.parts;
    im.parts.assign(1, SDL_Rect{0, 0, im.w, im.h});
    if (!im.partsAsked) {
        im.partsAsked = 1;
        return im.parts;
    }
    im.partsKnown = 1;
    if ((long)im.w * im.h < kPartsFrom || !ensurePixels(im)) return im.parts;
    std::vector<SDL_Rect> parts;
    for (int y = 0; y < im.h; y += kPartRows) {
        int rows = std::min(kPartRows, im.h - y), x1 = im.w, x2 = -1;
        for (int row = y; row < y + rows; ++row) {
            const uint32_t* p = &im.pixels[(size_t)row * im.w];
            int left = 0, right = im.w - 1;
            while (left < im.w && (p[left] >> 24) == 0) ++left;
            if (left == im.w) continue;
            while ((p[right] >> 24) == 0) --right;
            x1 = std::min(x1, left);
            x2 = std::max(x2, right);
        }
        if (x2 < 0) continue;
        SDL_Rect band{x1, y, x2 - x1 + 1, rows};
        SDL_Rect* last = parts.empty() ? nullptr : &parts.back();
        if (last && last->x == band.x && last->w == band.w && last->y + last->h == band.y)
            last->h += band.h;
        else
            parts.push_back(band);
    }
    if (parts.size() <= (size_t)kMostParts) {
        im.parts = parts;
    } else {
        SDL_Rect all = parts[0];
        for (const SDL_Rect& r : parts) SDL_UnionRect(&all, &r, &all);
        im.parts.assign(1, all);
    }
    return im.parts;  // the pixel copy stays: a copy by parts blends them on itself (see drawImage)
}

// The software renderer draws a blended stretch with linear sampling as a stretched copy of the picture,
// made without blending, then blended on as a plain copy. A stretch that repeats at the same size keeps
// that copy from its second time on and blends it on itself: the same pixels without the stretch.
// nullptr before, or when the copy cannot be made (the picture is stretched itself then). The copy's
// pixels are kept too, so that the kit can blend it on itself.
constexpr int kMostStretched = 4;
int stretchedCopiesOn = 1;
long stretchedCopyCount = 0;

SdlImage::Stretched* stretchedCopy(SdlImage& im, const SDL_Rect& src, int w, int h) {
    if ((long)w * h > (long)screenW * screenH) return nullptr;
    SdlImage::Stretched* s = nullptr;
    for (SdlImage::Stretched& k : im.stretched)
        if (k.w == w && k.h == h && SDL_RectEquals(&k.src, &src)) s = &k;
    if (!s) {
        if (im.stretched.size() == (size_t)kMostStretched) {
            auto least = std::min_element(im.stretched.begin(), im.stretched.end(),
                                          [](const auto& a, const auto& b) { return a.uses < b.uses; });
            if (least->tex) SDL_DestroyTexture(least->tex);
            im.stretched.erase(least);
        }
        im.stretched.push_back(SdlImage::Stretched{nullptr, src, w, h, 1, {}});
        return nullptr;
    }
    s->uses += 1;
    if (s->tex) return s;
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    // Changing the render target drops the clip rectangle; a clipped redraw of the screen goes on with it.
    SDL_Rect clip{};
    SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_SetRenderTarget(renderer, copy);
    SDL_SetTextureBlendMode(im.tex, SDL_BLENDMODE_NONE);
    int ok = SDL_RenderCopy(renderer, im.tex, &src, nullptr) == 0;
    SDL_SetTextureBlendMode(im.tex, SDL_BLENDMODE_BLEND);
    s->pixels.resize((size_t)w * h);
    if (!ok || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels.data(), w * 4) != 0)
        s->pixels.clear();
    restoreDrawTarget();
    if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    s->tex = copy;
    return s;
}

// The levels of a picture used as a blend's mask. 1 when they are there.
int ensureLevels(SdlImage& im) {
    if (im.levelsValid) return 1;
    if (!ensurePixels(im)) return 0;
    im.levels.resize(im.pixels.size());
    for (size_t i = 0; i < im.pixels.size(); ++i) {
        uint32_t m = im.pixels[i];
        im.levels[i] = (uint8_t)(((m >> 16 & 0xFF) + (m >> 8 & 0xFF) + (m & 0xFF)) / 3);
    }
    im.levelsValid = 1;
    return 1;
}

void targetSize(int* w, int* h) {
    if (SdlImage* t = imageOf(targetImage)) {
        *w = t->w;
        *h = t->h;
    } else {
        *w = screenW;
        *h = screenH;
    }
}

// [SECTION] decoding

// Memory for a decoded picture or a texture's pixels, reserved by a decoding worker: a block of two
// megabytes or more starts on a large page and ends on one, so that all of it can be mapped large
// (a block of a few megabytes placed anywhere would get a large page or none); a smaller one is plain.
// Freed with free(), as SDL frees a texture's block handed to it.
constexpr size_t kLargePageBytes = (size_t)2 << 20;

void* reservePixelMemory(size_t bytes) {
    if (bytes < kLargePageBytes) return std::malloc(bytes);
    size_t whole = (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    void* block = nullptr;
    if (posix_memalign(&block, kLargePageBytes, whole) != 0) return nullptr;
    madvise(block, whole, MADV_HUGEPAGE);
    return block;
}

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
using PixelMemory = std::unique_ptr<uint32_t[], FreeBlock>;

struct MemoryReader {
    const unsigned char* bytes;
    size_t size, at;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    MemoryReader* r = (MemoryReader*)png_get_io_ptr(png);
    if (length > r->size - r->at) png_error(png, "truncated");
    std::memcpy(out, r->bytes + r->at, length);
    r->at += length;
}

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// The largest picture the game draws is the 1920x1024 screen; a side of 4096 leaves room for any image
// sheet and stops a header that claims a huge picture before memory is reserved for it.
constexpr png_uint_32 kMaxPictureSide = 4096;
// Deflate packs at most about 1032 bytes into one, so a file of `size` bytes cannot hold the rows of a
// picture whose raw scanlines (one filter byte each) take more than that.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool pngSizeFits(png_uint_32 w, png_uint_32 h, int bitsPerPixel, size_t size) {
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    uint64_t rawBytes = (uint64_t)h * (1 + ((uint64_t)w * (uint64_t)bitsPerPixel + 7) / 8);
    return rawBytes <= (uint64_t)size * kMaxDeflateRatio;
}

// The kit's transparent colour: black, for pictures that carry no alpha of their own.
void keyBlack(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFF) == 0 ? 0 : (pixels[i] | 0xFF000000u);
}

// Where a decoded PNG goes: the whole picture into `whole`, or else into a texture made at its size,
// a band of rows at a time (the whole picture at once when it is interlaced, since its passes fill
// every row). `keyed`: black becomes transparent in a picture without alpha, as the kit draws it.
struct PngOutput {
    std::vector<uint32_t>* whole = nullptr;
    // Else, when given, the whole picture into memory reserved here by reservePixelMemory (not cleared
    // first: every pixel is written).
    PixelMemory* block = nullptr;
    int keyed = 0;
    // Looked at between bands of rows: non-zero gives the decode up (a picture deleted meanwhile).
    const std::atomic<int>* cancel = nullptr;
    SDL_Texture* texture = nullptr;  // made by the decoder when `whole` is not given
    int w = 0, h = 0, hasAlpha = 0;
    int opaque = 0;  // every pixel decoded (keyed) is opaque
};

constexpr int kBandRows = 32;

// Decodes a PNG to 0xAARRGGBB. 0 success; hasAlpha tells whether it carried alpha or a tRNS colour.
// On a failure nothing is left in out.texture.
int decodePng(const unsigned char* bytes, size_t size, PngOutput& out) {
    std::vector<png_bytep> rows;
    std::vector<uint32_t> band;
    MemoryReader reader{bytes, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (out.texture) SDL_DestroyTexture(out.texture);
        out.texture = nullptr;
        return -1;
    }
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    if (!pngSizeFits(w, h, png_get_bit_depth(png, info) * png_get_channels(png, info), size)) png_error(png, "too large");
    int tRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || tRNS;
    // Everything becomes 8-bit B, G, R, A in memory (0xAARRGGBB as a little-endian word). The file's
    // gamma is deliberately not applied: the pictures look as their pixels say.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (tRNS) png_set_tRNS_to_alpha(png);
    if (!out.hasAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (png_size_t)w * 4) png_error(png, "unexpected row size");
    out.w = (int)w;
    out.h = (int)h;
    int key = out.keyed && !out.hasAlpha;
    int whole = out.whole || out.block;
    if (!whole) {
        out.texture = newTexture(out.w, out.h);
        if (!out.texture) png_error(png, "no texture");
    }
    int bandRows = whole || passes > 1 ? out.h : kBandRows;
    size_t count = (size_t)w * (size_t)bandRows;
    uint32_t* buffer = nullptr;
    if (out.block) {
        out.block->reset((uint32_t*)reservePixelMemory(count * sizeof(uint32_t)));
        if (!*out.block) png_error(png, "no memory");
        buffer = out.block->get();
    } else {
        std::vector<uint32_t>& into = out.whole ? *out.whole : band;
        into.assign(count, 0);
        buffer = into.data();
    }
    rows.resize((size_t)bandRows);
    for (int y = 0; y < bandRows; ++y) rows[y] = (png_bytep)&buffer[(size_t)y * w];
    int opaque = 1;
    if (bandRows == out.h) {
        if (passes == 1) {
            // A band at a time, so that a cancel is seen soon.
            for (int y = 0; y < out.h; y += kBandRows) {
                if (out.cancel && out.cancel->load(std::memory_order_relaxed)) png_error(png, "cancelled");
                int n = out.h - y < kBandRows ? out.h - y : kBandRows;
                png_read_rows(png, rows.data() + y, nullptr, (png_uint_32)n);
            }
        } else {
            png_read_image(png, rows.data());
        }
        if (key) keyBlack(buffer, count);
        opaque = allOpaque(buffer, count);
        if (out.texture && SDL_UpdateTexture(out.texture, nullptr, buffer, out.w * 4) != 0) png_error(png, "upload");
    } else {
        for (int y = 0; y < out.h; y += bandRows) {
            int n = out.h - y < bandRows ? out.h - y : bandRows;
            png_read_rows(png, rows.data(), nullptr, (png_uint_32)n);
            if (key) keyBlack(buffer, (size_t)w * n);
            opaque &= allOpaque(buffer, (size_t)w * n);
            SDL_Rect part{0, y, out.w, n};
            if (SDL_UpdateTexture(out.texture, &part, buffer, out.w * 4) != 0) png_error(png, "upload");
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.opaque = opaque;
    return 0;
}

uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// What the load checks of a PNG before its pixels are decoded: the signature, a header the decoder
// takes (a size within the limits, a colour type and bit depth that go together), and every chunk
// whole up to IEND, with the checksums of the critical chunks right (the decoder refuses a wrong one;
// it passes over a damaged ancillary chunk), no critical chunk it does not know and a palette before
// the pixels of a palette picture. So a cut or damaged file is refused at once, as a decoding would.
// 0 with the size, -1 when refused.
int checkPng(const unsigned char* b, size_t size, int* width, int* height) {
    if (size < 8 + 25 || png_sig_cmp((png_const_bytep)b, 0, 8) != 0) return -1;
    if (be32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) return -1;
    uint32_t w = be32(b + 16), h = be32(b + 20);
    int depth = b[24], colorType = b[25];
    int channels = 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: channels = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case PNG_COLOR_TYPE_RGB: channels = depth == 8 || depth == 16 ? 3 : 0; break;
    case PNG_COLOR_TYPE_PALETTE: channels = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = depth == 8 || depth == 16 ? 2 : 0; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = depth == 8 || depth == 16 ? 4 : 0; break;
    default: break;
    }
    if (channels == 0 || b[26] != 0 || b[27] != 0 || b[28] > 1) return -1;
    if (!pngSizeFits(w, h, depth * channels, size)) return -1;
    int palette = 0, pixels = 0;
    for (size_t at = 8;;) {
        if (size - at < 12) return -1;  // cut before IEND
        uint32_t length = be32(b + at);
        const unsigned char* type = b + at + 4;
        if (length > 0x7FFFFFFFu || length > size - at - 12) return -1;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return -1;
        if (!(type[0] & 0x20)) {
            int ihdr = std::memcmp(type, "IHDR", 4) == 0, plte = std::memcmp(type, "PLTE", 4) == 0;
            int idat = std::memcmp(type, "IDAT", 4) == 0, iend = std::memcmp(type, "IEND", 4) == 0;
            if (!ihdr && !plte && !idat && !iend) return -1;
            if (ihdr != (at == 8)) return -1;
            uLong crc = crc32(0L, type, (uInt)(4 + length));
            if (crc != be32(type + 4 + length)) return -1;
            if (plte && (palette || pixels)) return -1;
            if (plte && colorType == PNG_COLOR_TYPE_PALETTE && (length == 0 || length > 768 || length % 3 != 0)) return -1;
            palette |= plte;
            if (idat && colorType == PNG_COLOR_TYPE_PALETTE && !palette) return -1;
            pixels |= idat;
            if (iend) {
                if (!pixels) return -1;
                break;
            }
        }
        at += 12 + (size_t)length;
    }
    *width = (int)w;
    *height = (int)h;
    return 0;
}

uint32_t le32(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The common BMP (24 bits, uncompressed, a Windows header, the pixels where the header says) read
// straight into 0xAARRGGBB, without SDL's two surfaces: the blend mask is a screen-sized one. Read as
// SDL reads it: every row whole with its padding to four bytes, bottom-up unless the height is negative.
// 1 decoded, 0 refused, -1 another kind of BMP (for SDL).
// Where the rows of the common BMP are: 1 with them, 0 refused, -1 another kind of BMP (for SDL).
int plainBmpRows(const unsigned char* b, size_t size, int32_t h, int32_t w, size_t* offset, size_t* stride,
                 size_t* rows) {
    if (size < 54) return -1;
    uint32_t at = le32(b + 10), headerSize = le32(b + 14);
    int bits = b[28] | b[29] << 8;
    if (headerSize < 40 || bits != 24 || le32(b + 30) != 0 || at < 14 + headerSize) return -1;
    if (h == 0) return 0;
    *rows = (size_t)(h < 0 ? -h : h);
    *stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    *offset = at;
    if (at > size || (size - at) / *stride < *rows) return 0;
    return 1;
}

// The common BMP (24 bits, uncompressed, a Windows header, the pixels where the header says) read
// straight into 0xAARRGGBB, without SDL's two surfaces: the blend mask is a screen-sized one. Read as
// SDL reads it: every row whole with its padding to four bytes, bottom-up unless the height is negative.
// 1 decoded, 0 refused, -1 another kind of BMP (for SDL).
int decodePlainBmp(const unsigned char* b, size_t size, int32_t w, int32_t h, std::vector<uint32_t>& out) {
    size_t offset = 0, stride = 0, rows = 0;
    int layout = plainBmpRows(b, size, h, w, &offset, &stride, &rows);
    if (layout != 1) return layout;
    out.resize((size_t)w * rows);
    for (size_t y = 0; y < rows; ++y) {
        const unsigned char* in = b + offset + (h < 0 ? y : rows - 1 - y) * stride;
        uint32_t* row = &out[y * (size_t)w];
        for (int32_t x = 0; x < w; ++x, in += 3)
            row[x] = 0xFF000000u | (uint32_t)in[2] << 16 | (uint32_t)in[1] << 8 | in[0];
    }
    return 1;
}

// The BMP header's size (width at 18, height at 22, signed, bottom-up when positive), checked before
// anything is reserved for it. 0, or -1 when refused.
int bmpSize(const unsigned char* bytes, size_t size, int32_t* w, int32_t* h) {
    if (size < 26 || size > (size_t)INT32_MAX) return -1;
    *w = (int32_t)(bytes[18] | bytes[19] << 8 | bytes[20] << 16 | (uint32_t)bytes[21] << 24);
    *h = (int32_t)(bytes[22] | bytes[23] << 8 | bytes[24] << 16 | (uint32_t)bytes[25] << 24);
    if (*w <= 0 || *w > (int32_t)kMaxPictureSide || *h == INT32_MIN || (*h < 0 ? -*h : *h) > (int32_t)kMaxPictureSide)
        return -1;
    return 0;
}

// A common BMP whose every pixel is grey, read into one level a pixel. 1 read; 0 when it is not such a
// BMP (it is then read as any other).
int decodeGreyBmp(const unsigned char* b, size_t size, std::vector<uint8_t>& out, int* width, int* height) {
    int32_t w = 0, h = 0;
    size_t offset = 0, stride = 0, rows = 0;
    if (bmpSize(b, size, &w, &h) != 0 || plainBmpRows(b, size, h, w, &offset, &stride, &rows) != 1) return 0;
    out.resize((size_t)w * rows);
    for (size_t y = 0; y < rows; ++y) {
        const unsigned char* in = b + offset + (h < 0 ? y : rows - 1 - y) * stride;
        uint8_t* row = &out[y * (size_t)w];
        for (int32_t x = 0; x < w; ++x, in += 3) {
            if (in[0] != in[1] || in[1] != in[2]) {
                std::vector<uint8_t>().swap(out);
                return 0;
            }
            row[x] = in[0];
        }
    }
    *width = w;
    *height = (int)rows;
    return 1;
}

int decodeBmp(const unsigned char* bytes, size_t size, std::vector<uint32_t>& out, int* width, int* height,
              int* hasAlpha) {
    int32_t w = 0, h = 0;
    if (bmpSize(bytes, size, &w, &h) != 0) return -1;
    int plain = decodePlainBmp(bytes, size, w, h, out);
    if (plain >= 0) {
        *width = w;
        *height = h < 0 ? -h : h;
        *hasAlpha = 0;
        return plain == 1 ? 0 : -1;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, (int)size);
    if (!rw) return -1;
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) return -1;
    *hasAlpha = loaded->format->Amask != 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return -1;
    out.assign((size_t)s->w * s->h, 0);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[(size_t)y * s->w], (const unsigned char*)s->pixels + (size_t)y * s->pitch, (size_t)s->w * 4);
    SDL_UnlockSurface(s);
    *width = s->w;
    *height = s->h;
    SDL_FreeSurface(s);
    return 0;
}

// [SECTION] decoding ahead

// A loaded PNG is decoded on a small pool of worker threads as soon as it is loaded, into memory the
// worker reserves and first writes (fresh memory is slow to touch the first time); at the picture's
// first use the main thread waits for that picture alone, or decodes it itself when no worker has
// begun it, and gives the pixels to its texture there (SDL's renderer is used on the main thread only).
std::atomic<int> pictureDecodes{0};
int decodeAheadOn = 1;

enum JobState { kJobQueued, kJobRunning, kJobDone };

struct DecodeJob {
    std::vector<unsigned char> file;  // dropped once decoded
    PixelMemory pixels;               // keyed as the kit draws them
    int w = 0, h = 0;
    int ok = 0, opaque = 0;
    // The memory of the picture's texture, written once by the worker so that the main thread does not
    // meet it fresh (software renderer only: its textures are blocks SDL reserves through the kit's
    // allocation functions, which hand this one over).
    int warmTexture = 0;
    void* textureBlock = nullptr;
    size_t textureBytes = 0;
    JobState state = kJobQueued;  // under the pool's lock; the rest is the worker's until kJobDone
    std::atomic<int> cancelled{0};
    ~DecodeJob() { dropTextureBlock(); }
    void dropTextureBlock();
};

// SDL reserves a texture of the software renderer as its pixels and a few bytes of alignment.
constexpr size_t kTextureSlack = 4096;
// The warm blocks waiting for their pictures' first use are held to this much memory: a program loads
// more pictures than it shows soon (the start loads every sheet, the title shows a few), and a block
// never taken is memory written for nothing. The first pictures loaded, the likeliest to be shown
// first, get theirs.
constexpr size_t kWarmBlocksBudget = (size_t)64 << 20;
std::atomic<size_t> warmBlockBytes{0};

void DecodeJob::dropTextureBlock() {
    if (!textureBlock) return;
    std::free(textureBlock);
    textureBlock = nullptr;
    warmBlockBytes -= textureBytes;
}

void runDecode(DecodeJob& job) {
    if (job.cancelled.load()) return;
    PngOutput out;
    out.block = &job.pixels;
    out.keyed = 1;
    out.cancel = &job.cancelled;
    pictureDecodes += 1;
    job.ok = decodePng(job.file.data(), job.file.size(), out) == 0 && out.w == job.w && out.h == job.h;
    job.opaque = out.opaque;
    std::vector<unsigned char>().swap(job.file);
    if (!job.ok) {
        job.pixels.reset();
        return;
    }
    size_t bytes = (size_t)job.w * (size_t)job.h * 4;
    if (!job.warmTexture || bytes < kLargePageBytes) return;
    size_t warm = bytes + kTextureSlack;
    if ((warmBlockBytes += warm) > kWarmBlocksBudget || !(job.textureBlock = reservePixelMemory(warm))) {
        warmBlockBytes -= warm;
        return;
    }
    job.textureBytes = warm;
    for (size_t at = 0; at < warm; at += 4096) ((volatile char*)job.textureBlock)[at] = 0;
}

// A warm block offered to SDL's next reservation of a size it fits, on the thread that offers it (the
// main thread, around the creation of a picture's texture); taken by the kit's allocation functions.
struct OfferedBlock {
    void* block = nullptr;
    size_t from = 0, to = 0;
};
thread_local OfferedBlock offered;

struct DecodePool {
    std::mutex lock;
    std::condition_variable work, done;
    std::deque<std::shared_ptr<DecodeJob>> queue;
    std::vector<std::thread> workers;
    int running = 0;
    bool stopping = false;

    ~DecodePool() { stop(); }

    void workerLoop() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            work.wait(held, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            std::shared_ptr<DecodeJob> job = std::move(queue.front());
            queue.pop_front();
            job->state = kJobRunning;
            running += 1;
            held.unlock();
            runDecode(*job);
            held.lock();
            job->state = kJobDone;
            running -= 1;
            done.notify_all();
            held.unlock();
            job.reset();  // a deleted picture's pixels are freed here, off the main thread
            held.lock();
        }
    }

    // The first worker starts the others (a thread takes a while to start on some machines; the main
    // thread starts one, at the first load). At most four workers, and one fewer than the processors so
    // the main thread keeps one; at least one. `workers` has room for all from the start, so the first
    // worker's additions never move it.
    static constexpr unsigned kMaxWorkers = 4;
    bool started = false;

    void startOthers() {
        unsigned processors = std::thread::hardware_concurrency();
        unsigned count = processors > 1 ? processors - 1 : 1;
        if (count > kMaxWorkers) count = kMaxWorkers;
        for (unsigned i = 1; i < count; ++i) {
            std::lock_guard<std::mutex> held(lock);
            if (stopping) return;
            workers.emplace_back([this] { workerLoop(); });
        }
    }

    void submit(std::shared_ptr<DecodeJob> job) {
        std::lock_guard<std::mutex> held(lock);
        if (!started) {
            started = true;
            workers.reserve(kMaxWorkers);
            workers.emplace_back([this] {
                startOthers();
                workerLoop();
            });
        }
        queue.push_back(std::move(job));
        work.notify_one();
    }

    // Takes a job no worker has begun off the queue (under the lock).
    void unqueue(const std::shared_ptr<DecodeJob>& job) {
        auto it = std::find(queue.begin(), queue.end(), job);
        if (it != queue.end()) queue.erase(it);
    }

    // 1 when the job is done, waited for if a worker is on it; 0 when no worker had begun it: it is
    // taken off the queue, for the caller to decode now.
    int finish(const std::shared_ptr<DecodeJob>& job) {
        std::unique_lock<std::mutex> held(lock);
        if (job->state == kJobQueued) {
            unqueue(job);
            return 0;
        }
        done.wait(held, [&] { return job->state == kJobDone; });
        return 1;
    }

    // Returns when no decode is queued or running.
    void settle() {
        std::unique_lock<std::mutex> held(lock);
        done.wait(held, [this] { return queue.empty() && running == 0; });
    }

    // A picture deleted before its first use: a queued decode is dropped, a running one gives up soon.
    void cancel(const std::shared_ptr<DecodeJob>& job) {
        job->cancelled = 1;
        std::lock_guard<std::mutex> held(lock);
        if (job->state == kJobQueued) unqueue(job);
    }

    // Every decode given up and the workers joined (the kit's end); the next load starts them again.
    void stop() {
        bool any = false;
        {
            std::lock_guard<std::mutex> held(lock);
            for (auto& job : queue) job->cancelled = 1;
            queue.clear();
            stopping = true;
            any = started;
            work.notify_all();
        }
        if (any) {
            workers[0].join();  // it starts the others first: after it, no worker is added
            for (size_t i = 1; i < workers.size(); ++i) workers[i].join();
        }
        workers.clear();
        started = false;
        stopping = false;
    }
};

DecodePool decodePool;

// [SECTION] decoding at the first use

// Says once, on stderr, that a picture that loaded cannot be shown.
void reportBroken(SdlImage& im) {
    im.broken = 1;
    std::vector<unsigned char>().swap(im.file);
    std::fprintf(stderr, "SDL: a %dx%d picture could not be decoded at its first use; it draws nothing\n", im.w,
                 im.h);
}

// The pixel copy of a grey picture kept as levels: black is the transparent colour, as for any picture
// without alpha.
void pixelsFromLevels(SdlImage& im) {
    im.pixels.resize(im.levels.size());
    for (size_t i = 0; i < im.levels.size(); ++i)
        im.pixels[i] = im.levels[i] == 0 ? 0u : 0xFF000000u | (uint32_t)im.levels[i] * 0x010101u;
    im.pixelsValid = 1;
}

// The decode of a picture decoded ahead, taken from the picture: waited for when a worker has begun
// it. nullptr when the picture cannot be decoded (reported), or when no worker had begun it: its file's
// bytes are then back in the picture, to be decoded now as at a first use (straight into its texture,
// without a whole copy of its own).
std::shared_ptr<DecodeJob> takeDecoded(SdlImage& im) {
    std::shared_ptr<DecodeJob> job = std::move(im.job);
    if (!decodePool.finish(job)) {
        im.file.swap(job->file);
        return nullptr;
    }
    if (job->ok) return job;
    reportBroken(im);
    return nullptr;
}

// The texture of a picture decoded ahead, made in the warm block its worker wrote, from its pixels.
int textureFromDecoded(SdlImage& im, DecodeJob& job) {
    offered = OfferedBlock{job.textureBlock, (size_t)im.w * (size_t)im.h * 4, job.textureBytes};
    if (job.textureBlock) warmBlockBytes -= job.textureBytes;
    job.textureBlock = nullptr;
    im.tex = newTexture(im.w, im.h);
    std::free(offered.block);  // not taken (another renderer)
    offered = OfferedBlock{};
    if (im.tex && SDL_UpdateTexture(im.tex, nullptr, job.pixels.get(), im.w * 4) != 0) {
        SDL_DestroyTexture(im.tex);
        im.tex = nullptr;
    }
    im.opaque = im.tex && job.opaque;
    pixelsChanged(im);
    return im.tex != nullptr;
}

// The pixel copy of a picture that has no texture yet: decoded from its file when that is still kept.
// 1 when the pixels are there.
int decodeFileToPixels(SdlImage& im) {
    if (im.blank) return haveTexture(im);  // its pixels are read back from the texture
    if (im.pixelsValid) return 1;
    if (im.levelsValid) {
        pixelsFromLevels(im);
        return 1;
    }
    if (im.job) {
        if (std::shared_ptr<DecodeJob> job = takeDecoded(im)) {
            im.pixels.assign(job->pixels.get(), job->pixels.get() + (size_t)im.w * im.h);
            im.pixelsValid = 1;
            return 1;
        }
    }
    if (im.broken || im.file.empty()) return 0;
    PngOutput out;
    out.whole = &im.pixels;
    out.keyed = 1;
    pictureDecodes += 1;
    if (decodePng(im.file.data(), im.file.size(), out) != 0 || out.w != im.w || out.h != im.h) {
        std::vector<uint32_t>().swap(im.pixels);
        reportBroken(im);
        return 0;
    }
    std::vector<unsigned char>().swap(im.file);
    im.pixelsValid = 1;
    return 1;
}

// The texture of a picture, made at its first use from its pixel copy or its file. 1 when it is there.
int haveTexture(SdlImage& im) {
    if (im.tex) return 1;
    if (im.broken) return 0;
    if (im.blank) {
        // Transparent black with alpha, else opaque black; filled without a change of the render target.
        SDL_Texture* tex = newTexture(im.w, im.h);
        if (!tex) return 0;
        std::vector<uint32_t> band((size_t)im.w * kBandRows, im.alpha ? 0u : 0xFF000000u);
        for (int y = 0; y < im.h; y += kBandRows) {
            SDL_Rect part{0, y, im.w, im.h - y < kBandRows ? im.h - y : kBandRows};
            SDL_UpdateTexture(tex, &part, band.data(), im.w * 4);
        }
        im.tex = tex;
        im.blank = 0;
        return 1;
    }
    if (im.job) {
        // Decoded ahead: the pixels go to the texture and are dropped, as for a picture decoded straight
        // into its texture (a blend reads them back when it needs them).
        if (std::shared_ptr<DecodeJob> job = takeDecoded(im)) return textureFromDecoded(im, *job);
        if (im.broken) return 0;
    }
    if (!im.pixelsValid && im.levelsValid) pixelsFromLevels(im);
    if (im.pixelsValid) {
        im.tex = newTexture(im.w, im.h);
        if (im.tex && SDL_UpdateTexture(im.tex, nullptr, im.pixels.data(), im.w * 4) != 0) {
            SDL_DestroyTexture(im.tex);
            im.tex = nullptr;
        }
        im.opaque = im.tex && allOpaque(im.pixels.data(), im.pixels.size());
        pixelsChanged(im);
        return im.tex != nullptr;
    }
    if (im.file.empty()) return 0;
    PngOutput out;
    out.keyed = 1;
    pictureDecodes += 1;
    if (decodePng(im.file.data(), im.file.size(), out) != 0 || out.w != im.w || out.h != im.h) {
        if (out.texture) SDL_DestroyTexture(out.texture);
        reportBroken(im);
        return 0;
    }
    std::vector<unsigned char>().swap(im.file);
    im.tex = out.texture;
    im.opaque = out.opaque;
    pixelsChanged(im);
    return 1;
}

// [SECTION] PNG writer

int writePng(const char* hostPath, const std::vector<uint32_t>& argb, int w, int h) {
    std::string temp = std::string(hostPath) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return -1;
    std::vector<unsigned char> row((size_t)w * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        return -1;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = argb[(size_t)y * w + x];
            row[3 * x + 0] = (unsigned char)(c >> 16);
            row[3 * x + 1] = (unsigned char)(c >> 8);
            row[3 * x + 2] = (unsigned char)c;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0 || std::rename(temp.c_str(), hostPath) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

// [SECTION] backend calls

void* takeOfferedBlock(size_t size) {
    if (!offered.block || size < offered.from || size > offered.to) return nullptr;
    void* block = offered.block;
    offered.block = nullptr;
    return block;
}

SDL_Texture* drawTargetTexture() {
    SdlImage* t = imageOf(targetImage);
    return t ? t->tex : screen;
}

void restoreDrawTarget() { SDL_SetRenderTarget(renderer, drawTargetTexture()); }

void markTargetDrawn() { touchTarget(); }

void imagesEnd() {
    for (SdlImage& im : images)
        if (im.job) im.job->cancelled = 1;
    decodePool.stop();
    for (SdlImage& im : images) {
        if (im.live) pixelsChanged(im);
        if (im.live && im.tex) SDL_DestroyTexture(im.tex);
        im = SdlImage{};
    }
    images.clear();
    if (scratch) SDL_DestroyTexture(scratch);
    scratch = nullptr;
    scratchW = scratchH = 0;
    blendColumns.clear();
    blendColumns.shrink_to_fit();
    blendAlphas.clear();
    blendAlphas.shrink_to_fit();
    blendBeneath.clear();
    blendBeneath.shrink_to_fit();
    ownBlending = -1;  // checked again with the next renderer
    targetImage = -1;
}

int decodePicture(const unsigned char* bytes, size_t size, std::vector<uint32_t>& pixels, int* width, int* height,
                  int* hasAlpha) {
    if (!bytes || size < 8) return -1;
    int decoded = -1;
    *hasAlpha = 0;
    if (png_sig_cmp((png_const_bytep)bytes, 0, 8) == 0) {
        PngOutput out;
        out.whole = &pixels;
        decoded = decodePng(bytes, size, out);
        *width = out.w;
        *height = out.h;
        *hasAlpha = out.hasAlpha;
    } else if (bytes[0] == 'B' && bytes[1] == 'M') {
        decoded = decodeBmp(bytes, size, pixels, width, height, hasAlpha);
    }
    return decoded != 0 || *width <= 0 || *height <= 0 ? -1 : 0;
}

int loadImage(const unsigned char* bytes, size_t size, int* width, int* height) {
    if (!renderer || !bytes || size < 8) return -1;
    if (png_sig_cmp((png_const_bytep)bytes, 0, 8) == 0) {
        if (checkPng(bytes, size, width, height) != 0) return -1;
        int image = addImage(nullptr, *width, *height, 1);
        if (!decodeAheadOn) {
            images[image].file.assign(bytes, bytes + size);
            return image;
        }
        auto job = std::make_shared<DecodeJob>();
        job->file.assign(bytes, bytes + size);
        job->w = *width;
        job->h = *height;
        job->warmTexture = softwareRenderer;
        images[image].job = job;
        decodePool.submit(std::move(job));
        return image;
    }
    // A BMP (the blend mask, the thumbnails) is decoded now into its pixel copy, or a grey one into its
    // levels: the mask is only ever read there.
    std::vector<uint8_t> levels;
    if (decodeGreyBmp(bytes, size, levels, width, height)) {
        int image = addImage(nullptr, *width, *height, 1);
        images[image].levels.swap(levels);
        images[image].levelsValid = 1;
        return image;
    }
    std::vector<uint32_t> pixels;
    int hasAlpha = 0;
    if (decodePicture(bytes, size, pixels, width, height, &hasAlpha) != 0) return -1;
    if (!hasAlpha) keyBlack(pixels.data(), pixels.size());
    int image = addImage(nullptr, *width, *height, 1);
    images[image].pixels.swap(pixels);
    images[image].pixelsValid = 1;
    return image;
}

int loadedPictureDecodes() { return pictureDecodes.load(); }

void setDecodeAhead(int on) { decodeAheadOn = on; }
void settleDecodesAhead() { decodePool.settle(); }

void setOpaqueCopies(int on) { opaqueCopiesOn = on; }
void setPartCopies(int on) { partCopiesOn = on; }
long ownBlendCopies() { return ownBlendCopyCount; }
long partCopies() { return partCopyCount; }
void setStretchedCopies(int on) { stretchedCopiesOn = on; }
long stretchedCopies() { return stretchedCopyCount; }
long opaqueCopies() { return opaqueCopyCount; }
long blendsReadFromTextures() { return blendTextureReads; }

// The texture is made at the picture's first use (a copy of the screen made at the start is first
// used in a game); a size the renderer cannot take is refused now.
int createImage(int width, int height, int alpha) {
    if (!renderer || width <= 0 || height <= 0) return -1;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && ((info.max_texture_width > 0 && width > info.max_texture_width) ||
                                                      (info.max_texture_height > 0 && height > info.max_texture_height)))
        return -1;
    int image = addImage(nullptr, width, height, alpha);
    images[image].blank = 1;
    return image;
}

void updateImage(int image, const uint32_t* argb, int w, int h) {
    SdlImage* im = imageOf(image);
    if (!im || w != im->w || h != im->h || !haveTexture(*im)) return;
    SDL_UpdateTexture(im->tex, nullptr, argb, w * 4);
    im->pixelsValid = 0;
    im->levelsValid = 0;
    im->opaque = 0;
    pixelsChanged(*im);
}

void deleteImage(int image) {
    SdlImage* im = imageOf(image);
    if (!im) return;
    if (image == targetImage) {
        targetImage = -1;
        restoreDrawTarget();
    }
    if (im->job) decodePool.cancel(im->job);
    pixelsChanged(*im);
    if (im->tex) SDL_DestroyTexture(im->tex);
    *im = SdlImage{};
}

int setDrawTarget(int image) {
    if (!renderer) return -1;
    SdlImage* t = imageOf(image);
    targetImage = t && haveTexture(*t) ? image : -1;
    restoreDrawTarget();
    return 0;
}

void clearTarget() {
    if (!renderer) return;
    SdlImage* t = imageOf(targetImage);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, t && t->alpha ? 0 : 255);
    SDL_RenderClear(renderer);
    touchTarget();
}

namespace {

// The drawing's rectangle lies on whole pixels.
bool wholePixels(const KitImageDraw& d) {
    return d.dx == std::floor(d.dx) && d.dy == std::floor(d.dy) && d.dw == std::floor(d.dw) && d.dh == std::floor(d.dh);
}

int blendOverByKit(const uint32_t* top, int topPitch, const SDL_Rect& dst);

}  // namespace

void drawImage(const KitImageDraw& d) {
    SdlImage* im = imageOf(d.image);
    if (!im || d.image == targetImage || !haveTexture(*im)) return;  // a target cannot be drawn into itself
    // The renderer queues drawings and reads a texture's sampling only when it carries them out, so
    // the queue is emptied before the sampling of a texture changes.
    SDL_ScaleMode mode = d.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (mode != im->scaleMode) {
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(im->tex, mode);
        im->scaleMode = mode;
    }
    // Blending a pixel of full alpha gives the pixel itself, so an opaque picture copied onto the screen
    // is copied without blending (several times faster on the software renderer). Only onto the screen,
    // whose own alpha nobody reads, and not turned or mirrored, where the corners outside the picture
    // are blended in as transparent.
    int blend = d.trans;
    if (blend && im->opaque && opaqueCopiesOn && targetImage == -1 && d.angle == 0.0 && d.dw > 0 && d.dh > 0) {
        blend = 0;
        opaqueCopyCount += 1;
    }
    SDL_SetTextureBlendMode(im->tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect src{d.sx, d.sy, d.sw, d.sh};
    SDL_FRect dst{(float)d.dx, (float)d.dy, (float)d.dw, (float)d.dh};
    int flip = SDL_FLIP_NONE;
    // A rectangle given right to left (or bottom to top) mirrors the picture.
    if (dst.w < 0) {
        dst.x += dst.w;
        dst.w = -dst.w;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (dst.h < 0) {
        dst.y += dst.h;
        dst.h = -dst.h;
        flip |= SDL_FLIP_VERTICAL;
    }
    if (d.angle != 0.0 || flip != SDL_FLIP_NONE) {
        SDL_RenderCopyExF(renderer, im->tex, &src, &dst, d.angle * 180.0 / M_PI, nullptr, (SDL_RendererFlip)flip);
    } else if (blend && partCopiesOn && softwareRenderer && d.dw == d.sw && d.dh == d.sh && wholePixels(d)) {
        // A plain blended copy on whole pixels: each part of the picture that is not wholly transparent.
        for (const SDL_Rect& p : visibleParts(*im)) {
            SDL_Rect part;
            if (!SDL_IntersectRect(&p, &src, &part)) continue;
            SDL_Rect to{(int)d.dx + part.x - src.x, (int)d.dy + part.y - src.y, part.w, part.h};
            // A large picture's pixels are at hand once its parts are known: the kit blends them on (a
            // blend given up part of the way is not drawn again over itself).
            if (!im->partsKnown || !im->pixelsValid ||
                blendOverByKit(&im->pixels[(size_t)part.y * im->w + part.x], im->w, to) == 0)
                SDL_RenderCopy(renderer, im->tex, &part, &to);
        }
        partCopyCount += 1;
    } else if (SdlImage::Stretched* copy = blend && d.bilinear && stretchedCopiesOn && softwareRenderer &&
                                                   (d.dw != d.sw || d.dh != d.sh) && wholePixels(d) && d.sx >= 0 &&
                                                   d.sy >= 0 && d.sx + d.sw <= im->w && d.sy + d.sh <= im->h
                                               ? stretchedCopy(*im, src, (int)d.dw, (int)d.dh)
                                               : nullptr) {
        SDL_Rect to{(int)d.dx, (int)d.dy, (int)d.dw, (int)d.dh};
        if (copy->pixels.empty() || blendOverByKit(copy->pixels.data(), copy->w, to) == 0)
            SDL_RenderCopy(renderer, copy->tex, nullptr, &to);
        stretchedCopyCount += 1;
    } else {
        SDL_RenderCopyF(renderer, im->tex, &src, &dst);
    }
    touchTarget();
}

void drawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill) {
    if (!renderer) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, (Uint8)(color >> 16), (Uint8)(color >> 8), (Uint8)color, 255);
    SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
    if (fill)
        SDL_RenderFillRect(renderer, &r);
    else
        SDL_RenderDrawRect(renderer, &r);
    touchTarget();
}

int imageIsOpaque(int image) {
    SdlImage* im = imageOf(image);
    return im && im->opaque && opaqueCopiesOn;
}

SDL_Rect screenOverwrittenBy(const KitImageDraw& d) {
    SdlImage* im = imageOf(d.image);
    // Copied without blending, as drawImage decides: every pixel of the rectangle comes from the picture.
    if (!im || d.image == targetImage || im->broken || d.angle != 0.0 || d.dw <= 0 || d.dh <= 0) return {};
    if (d.trans && !(im->opaque && opaqueCopiesOn)) return {};
    // The source rectangle within the picture: a part beyond it is not drawn.
    if (d.sx < 0 || d.sy < 0 || d.sw <= 0 || d.sh <= 0 || d.sx + d.sw > im->w || d.sy + d.sh > im->h) return {};
    // A rectangle on whole pixels is written exactly; the rounding of another's edges is left out with a
    // pixel's margin.
    auto whole = [](double v) { return v == std::floor(v); };
    int margin = whole(d.dx) && whole(d.dy) && whole(d.dw) && whole(d.dh) ? 0 : 1;
    int x1 = (int)std::ceil(d.dx) + margin, y1 = (int)std::ceil(d.dy) + margin;
    int x2 = (int)std::floor(d.dx + d.dw) - margin, y2 = (int)std::floor(d.dy + d.dh) - margin;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screenW);
    y2 = std::min(y2, screenH);
    if (x2 <= x1 || y2 <= y1) return {};
    return SDL_Rect{x1, y1, x2 - x1, y2 - y1};
}

void prepareDraw(const KitImageDraw& d) {
    SdlImage* im = imageOf(d.image);
    if (im && d.image != targetImage) haveTexture(*im);
}

namespace {

// A fade of a few dozen drawings (the splash, a screen's copy fading out) blends a picture already shown
// from its texture: each drawing reads the part it needs into the scratch texture, a copy within memory
// already in use, where a pixel copy of its own would be a screen's worth of fresh memory, slow to touch
// the first time. A picture blended longer (a background's day-long transitions) gets its pixel copy.
constexpr int kBlendReadsBeforeCopy = 32;

int blendsFromTexture(const SdlImage& im) {
    return im.tex && !im.pixelsValid && im.blendReads < kBlendReadsBeforeCopy;
}

// A blend is worked out in bands of about this many pixels (a quarter of a megabyte).
constexpr int kBlendBandPixels = 1 << 16;

// [SECTION] blending over the pixels beneath

// The software renderer blends a pixel as overPixel() says. Where the blend has the pixels beneath at
// hand (read from the target, or a kept copy of the screen) the kit works that out itself and copies the
// result unblended, cheaper than the software renderer's blend of half-transparent pixels; it does so
// only on that renderer and only after checking once, on every alpha, that the renderer gives the same
// pixels.
void overRowOnto(uint32_t* out, const uint32_t* top, const uint32_t* under, int n) {
    blendRows().overRowOnto(out, top, under, n);
}

// out[i] = overPixel(out[i], under[i]).
void overRow(uint32_t* out, const uint32_t* under, int n) { overRowOnto(out, out, under, n); }

// Blends every alpha over a spread of pixels with the renderer and compares its pixels with overPixel().
int checkOwnBlending() {
    const int w = 256, h = 256;
    std::vector<uint32_t> top((size_t)w * h), beneath((size_t)w * h), seen((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t k = (uint32_t)(y * w + x) * 2654435761u;
            top[(size_t)y * w + x] = (uint32_t)y << 24 | (k >> 8 & 0xFFFFFF);
            beneath[(size_t)y * w + x] = (k * 2246822519u) ^ (uint32_t)x << 24;
        }
    SDL_Texture* source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    int same = 0;
    if (source && target && SDL_UpdateTexture(source, nullptr, top.data(), w * 4) == 0 &&
        SDL_UpdateTexture(target, nullptr, beneath.data(), w * 4) == 0) {
        SDL_Rect clip{};
        SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
        SDL_RenderGetClipRect(renderer, &clip);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer, target);
        if (SDL_RenderCopy(renderer, source, nullptr, nullptr) == 0 &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, seen.data(), w * 4) == 0) {
            overRow(top.data(), beneath.data(), w * h);
            same = top == seen;
        }
        restoreDrawTarget();
        if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    }
    if (source) SDL_DestroyTexture(source);
    if (target) SDL_DestroyTexture(target);
    return same;
}

// Only on the software renderer: a GPU blends cheaply, and reading its pixels back is slow.
int blendsOver() {
    if (ownBlending < 0) ownBlending = softwareRenderer && checkOwnBlending();
    return ownBlending && ownBlendingOn;
}

// The rows of a band of w x h pixels worked at a time, with the scratch texture made large enough for
// it: the scratch texture stays small however large the picture, and each band is still in the
// processor's cache when it is read back, blended and copied onto the target. The scratch texture takes
// the blended pixels straight (locked), without a copy of its own. 0 when it cannot be made.
int scratchBands(int w, int h) {
    int bandRows = w >= kBlendBandPixels ? 1 : kBlendBandPixels / w;
    if (bandRows > h) bandRows = h;
    if (!scratch || scratchW < w || scratchH < bandRows) {
        if (scratch) SDL_DestroyTexture(scratch);
        scratchW = w > scratchW ? w : scratchW;
        scratchH = bandRows > scratchH ? bandRows : scratchH;
        scratch = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchW, scratchH);
        if (!scratch) {
            scratchW = scratchH = 0;
            return 0;
        }
    }
    return bandRows;
}

// A plain blended copy of pixels at hand (top, rows topPitch pixels apart, for dst's first pixel) onto
// the current target at dst, worked out by the kit over the pixels beneath within the target and its
// clip. 1 drawn, 0 nothing drawn (the renderer copies it), -1 given up part of the way.
int blendOverByKit(const uint32_t* top, int topPitch, const SDL_Rect& dst) {
    if (!blendsOver()) return 0;
    int tw = 0, th = 0;
    targetSize(&tw, &th);
    SDL_Rect inside{0, 0, tw, th};
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        if (!SDL_IntersectRect(&clip, &inside, &inside)) return 1;  // nothing of it shows
    }
    if (!SDL_IntersectRect(&inside, &dst, &inside)) return 1;
    int bandRows = scratchBands(inside.w, inside.h);
    if (bandRows == 0) return 0;
    SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_NONE);
    if (blendBeneath.size() < (size_t)inside.w * bandRows) blendBeneath.resize((size_t)inside.w * bandRows);
    for (int y = inside.y; y < inside.y + inside.h; y += bandRows) {
        int n = inside.y + inside.h - y < bandRows ? inside.y + inside.h - y : bandRows;
        SDL_Rect used{0, 0, inside.w, n}, band{inside.x, y, inside.w, n};
        if (SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_ARGB8888, blendBeneath.data(), inside.w * 4) != 0)
            return y == inside.y ? 0 : -1;
        void* locked = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(scratch, &used, &locked, &pitch) != 0) return y == inside.y ? 0 : -1;
        for (int row = 0; row < n; ++row) {
            uint32_t* out = (uint32_t*)((unsigned char*)locked + (size_t)row * (size_t)pitch);
            const uint32_t* from = top + (size_t)(y + row - dst.y) * (size_t)topPitch + (inside.x - dst.x);
            overRowOnto(out, from, &blendBeneath[(size_t)row * inside.w], inside.w);
        }
        SDL_UnlockTexture(scratch);
        SDL_RenderCopy(renderer, scratch, &used, &band);
    }
    ownBlendCopyCount += 1;
    return 1;
}

}  // namespace

void prepareBlend(const KitBlendDraw& d) {
    SdlImage* im = imageOf(d.image);
    SdlImage* mask = imageOf(d.mask);
    if (!im || !mask || d.image == targetImage || d.sw <= 0 || d.sh <= 0 || d.border >= 256) return;
    if (blendsFromTexture(*im) || ensurePixels(*im)) ensureLevels(*mask);
}

namespace {

// The blend drawn onto the target; `beneath` (with its row pitch in pixels), when given, holds the
// target's pixels as they are, so none need be read. 1 drawn, 0 nothing drawn, -1 given up part of the way.
int blendOnto(const KitBlendDraw& d, const uint32_t* beneath, int beneathPitch) {
    SdlImage* im = imageOf(d.image);
    SdlImage* mask = imageOf(d.mask);
    if (!im || !mask || d.image == targetImage || d.sw <= 0 || d.sh <= 0 || d.border >= 256) return 0;
    int fromTexture = blendsFromTexture(*im);
    if ((!fromTexture && !ensurePixels(*im)) || !ensureLevels(*mask)) return 0;
    int overHere = blendsOver();
    if (beneath && !overHere) return 0;
    // The visible part of each mask level: the border moves a soft edge of `range` levels from below
    // the darkest level (border 0: everything shows) to above the brightest (border 256: nothing).
    uint8_t alphaOf[256];
    int threshold = d.border * (256 + d.range) / 256 - d.range;
    for (int m = 0; m < 256; ++m) {
        int a = (m - threshold) * 255 / d.range;
        alphaOf[m] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
    }
    // Only the part inside the target and its clip rectangle is worked out (each pixel depends on its own
    // place alone): a redraw of a small damaged part of the screen does not blend the whole picture, nor a
    // picture partly off the target its hidden part.
    int tw = 0, th = 0;
    targetSize(&tw, &th);
    SDL_Rect whole{d.x, d.y, d.sw, d.sh}, onTarget{0, 0, tw, th}, inside{};
    if (!SDL_IntersectRect(&onTarget, &whole, &inside)) return 0;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        if (!SDL_IntersectRect(&clip, &inside, &inside)) return 0;
    }
    SDL_Rect part{inside.x - d.x, inside.y - d.y, inside.w, inside.h};
    int bandRows = scratchBands(part.w, part.h);
    if (bandRows == 0) return 0;
    SDL_SetTextureBlendMode(scratch, overHere ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (overHere && !beneath && blendBeneath.size() < (size_t)part.w * bandRows) blendBeneath.resize((size_t)part.w * bandRows);
    // The mask's column under each column of the part, worked out once per drawing, not per pixel; a mask
    // of the picture's width (the screen-sized mask under a screen-sized picture) is read along its row.
    int maskAlong = d.mw == d.sw;
    if (blendAlphas.size() < (size_t)part.w) blendAlphas.resize((size_t)part.w);
    if (!maskAlong) {
        blendColumns.resize((size_t)part.w);
        for (int x = part.x; x < part.x + part.w; ++x)
            blendColumns[x - part.x] = d.mx + (int)((long long)x * d.mw / d.sw);
    }
    // Changing the render target drops the clip rectangle; the clipped redraw goes on with it.
    SDL_Rect clip{};
    SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    for (int top = part.y; top < part.y + part.h; top += bandRows) {
        int n = part.y + part.h - top < bandRows ? part.y + part.h - top : bandRows;
        SDL_Rect used{0, 0, part.w, n};
        void* locked = nullptr;
        int pitch = 0;
        SDL_Rect dst{d.x + part.x, d.y + top, part.w, n};
        // The target's pixels beneath the band (the renderer's queue is carried out first).
        const uint32_t* under = beneath ? beneath + (size_t)dst.y * (size_t)beneathPitch + dst.x : blendBeneath.data();
        int underPitch = beneath ? beneathPitch : part.w;
        if (overHere && !beneath &&
            SDL_RenderReadPixels(renderer, &dst, SDL_PIXELFORMAT_ARGB8888, blendBeneath.data(), part.w * 4) != 0)
            return top == part.y ? 0 : -1;
        if (SDL_LockTexture(scratch, &used, &locked, &pitch) != 0) return top == part.y ? 0 : -1;
        if (fromTexture) {
            SDL_SetRenderTarget(renderer, im->tex);
            SDL_Rect from{d.sx + part.x, d.sy + top, part.w, n};
            int read = SDL_RenderReadPixels(renderer, &from, SDL_PIXELFORMAT_ARGB8888, locked, pitch) == 0;
            restoreDrawTarget();
            if (clipped) SDL_RenderSetClipRect(renderer, &clip);
            if (!read) {
                SDL_UnlockTexture(scratch);
                return top == part.y ? 0 : -1;
            }
        }
        for (int y = top; y < top + n; ++y) {
            int my = d.my + (int)((long long)y * d.mh / d.sh);
            const uint8_t* maskRow = &mask->levels[(size_t)my * mask->w];
            uint32_t* out = (uint32_t*)((unsigned char*)locked + (size_t)(y - top) * (size_t)pitch);
            // From the texture the row was read into its place in the scratch texture: blended in place.
            const uint32_t* srcRow = fromTexture ? out : &im->pixels[(size_t)(d.sy + y) * im->w + d.sx + part.x];
            uint8_t* alphas = blendAlphas.data();
            if (maskAlong && d.range == 255) {
                blendRows().levelAlphas(alphas, maskRow + d.mx + part.x, part.w, threshold);
            } else if (maskAlong) {
                const uint8_t* levels = maskRow + d.mx + part.x;
                for (int i = 0; i < part.w; ++i) alphas[i] = alphaOf[levels[i]];
            } else {
                for (int i = 0; i < part.w; ++i) alphas[i] = alphaOf[maskRow[blendColumns[i]]];
            }
            blendRows().blendRow(out, srcRow, alphas, part.w, d.trans);
            if (overHere) overRow(out, under + (size_t)(y - top) * (size_t)underPitch, part.w);
        }
        SDL_UnlockTexture(scratch);
        SDL_RenderCopy(renderer, scratch, &used, &dst);
    }
    if (fromTexture) {
        im->blendReads += 1;
        blendTextureReads += 1;
    }
    touchTarget();
    return 1;
}

}  // namespace

void drawBlend(const KitBlendDraw& d) { blendOnto(d, nullptr, 0); }

int drawBlendOver(const KitBlendDraw& d, const uint32_t* beneath, int pitch) {
    if (targetImage != -1) return 0;
    return blendOnto(d, beneath, pitch);
}

void setOwnBlending(int on) { ownBlendingOn = on; }
int ownBlendingUsed() { return blendsOver(); }

void readPixels(int x, int y, int w, int h, uint32_t* argb) {
    for (size_t i = 0; i < (size_t)w * h; ++i) argb[i] = 0xFF000000u;
    if (!renderer) return;
    int tw = 0, th = 0;
    targetSize(&tw, &th);
    int x1 = x < 0 ? 0 : x, y1 = y < 0 ? 0 : y;
    int x2 = x + w > tw ? tw : x + w, y2 = y + h > th ? th : y + h;
    if (x2 <= x1 || y2 <= y1) return;
    // Buffers kept from call to call (main thread): the game loop copies the screen for its thumbnail
    // once a game minute, and a frame should not allocate.
    static std::vector<uint32_t> part;
    if (part.size() < (size_t)(x2 - x1) * (y2 - y1)) part.resize((size_t)(x2 - x1) * (y2 - y1));
    SDL_Rect r{x1, y1, x2 - x1, y2 - y1};
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, part.data(), r.w * 4) != 0) return;
    // The back buffer has no alpha of its own: what it shows is opaque.
    uint32_t opaque = imageOf(targetImage) ? 0 : 0xFF000000u;
    for (int row = 0; row < r.h; ++row)
        for (int col = 0; col < r.w; ++col)
            argb[(size_t)(y1 - y + row) * w + (x1 - x + col)] = part[(size_t)row * r.w + col] | opaque;
}

void copyToImage(int, int x, int y, int w, int h, int image, int dx, int dy) {
    SdlImage* im = imageOf(image);
    if (!im || w <= 0 || h <= 0 || !haveTexture(*im)) return;
    static std::vector<uint32_t> pixels;
    if (pixels.size() < (size_t)w * h) pixels.resize((size_t)w * h);
    readPixels(x, y, w, h, pixels.data());
    SDL_Rect r{dx, dy, w, h};
    SDL_UpdateTexture(im->tex, &r, pixels.data(), w * 4);
    im->pixelsValid = 0;
    im->levelsValid = 0;
    im->opaque = 0;
    pixelsChanged(*im);
}

int savePng(int x, int y, int w, int h, const char* hostPath) {
    if (!renderer || !hostPath) return -1;
    int saved = targetImage;
    targetImage = -1;
    restoreDrawTarget();
    std::vector<uint32_t> pixels((size_t)w * h);
    readPixels(x, y, w, h, pixels.data());
    targetImage = saved;
    restoreDrawTarget();
    return writePng(hostPath, pixels, w, h);
}

}  // namespace sdlkit
