// CP932 <-> UTF-8 through iconv, and character-boundary helpers for CP932 byte strings.
#include "kit/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Converts a NUL-terminated text whole, putting bad in place of each byte iconv refuses; a null
// text gives an empty string, and a converter that cannot be opened gives the text unchanged.
std::string convert(const char* from, const char* to, const char* text, const char* bad) {
    std::string out;
    if (!text) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return text;
    size_t inLeft = std::strlen(text);
    char* in = const_cast<char*>(text);
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (r == (size_t)-1 && errno != E2BIG) {
            // An unconvertible or cut byte: replace it and go on with the next one.
            out.append(bad);
            ++in;
            --inLeft;
            // Resets the converter's shift state before going on after the skipped byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// One converter kept open for the conversions into a buffer.
std::mutex keptLock;
iconv_t keptConverter = (iconv_t)-1;
// Set after the first open attempt, so a failed open is not retried on each call.
int keptOpened = 0;

}  // namespace

size_t cp932ToUtf8Into(const char* text, size_t length, char* out, size_t size) {
    if (size == 0) return 0;
    size_t inLeft = 0;
    while (text && inLeft < length && text[inLeft] != '\0') ++inLeft;
    std::lock_guard<std::mutex> hold(keptLock);
    if (!keptOpened) {
        keptConverter = iconv_open("UTF-8", "CP932");
        keptOpened = 1;
    }
    size_t written = 0;
    if (keptConverter == (iconv_t)-1) {
        // Without a converter the bytes are copied as they are, cut to size - 1 to leave room for
        // the terminator.
        written = inLeft < size - 1 ? inLeft : size - 1;
        if (written) std::memcpy(out, text, written);
        out[written] = '\0';
        return written;
    }
    static const char kBad[] = "\xEF\xBF\xBD";
    // The converter is shared between calls, so its state is reset before each text.
    iconv(keptConverter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    char* outPtr = out;
    size_t outLeft = size - 1;
    while (inLeft > 0 && outLeft > 0) {
        size_t r = iconv(keptConverter, &in, &inLeft, &outPtr, &outLeft);
        // A full output ends the conversion, cutting the text there.
        if (r == (size_t)-1 && errno == E2BIG) break;
        if (r == (size_t)-1) {
            // An unconvertible or cut byte: replaced, and on with the next one.
            if (outLeft < sizeof kBad - 1) break;
            std::memcpy(outPtr, kBad, sizeof kBad - 1);
            outPtr += sizeof kBad - 1;
            outLeft -= sizeof kBad - 1;
            ++in;
            --inLeft;
        }
        iconv(keptConverter, nullptr, nullptr, nullptr, nullptr);
    }
    written = (size_t)(outPtr - out);
    out[written] = '\0';
    return written;
}

std::string cp932ToUtf8(const char* text) { return convert("CP932", "UTF-8", text, "\xEF\xBF\xBD"); }
std::string utf8ToCp932(const char* text) { return convert("UTF-8", "CP932", text, "?"); }

// Returns the longest prefix, in bytes, that fits maxBytes without splitting a two-byte character:
// with a lead byte at index 1 and maxBytes 2 it returns 1. text must not be null.
size_t cp932FitLength(const char* text, size_t maxBytes) {
    size_t i = 0;
    while (text[i] != '\0') {
        size_t width = 1;
        if (isCp932Lead((unsigned char)text[i])) {
            // A lead byte without its trail byte (a text cut inside a character) is dropped.
            if (text[i + 1] == '\0') break;
            width = 2;
        }
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

void cp932Copy(char* dst, size_t dstSize, const char* src) {
    if (dstSize == 0) return;
    size_t n = cp932FitLength(src, dstSize - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void cp932FormatV(char* out, size_t size, const char* format, va_list args) {
    int n = std::vsnprintf(out, size, format, args);
    if (n < 0) {
        out[0] = '\0';
        return;
    }
    // An n of size or more means vsnprintf cut the text, possibly inside a character, so it is cut
    // back to the last whole character.
    if ((size_t)n >= size) out[cp932FitLength(out, size - 1)] = '\0';
}
