// Text services of the kit: code page 932 to UTF-8 for what leaves the program (window titles,
// message boxes, drawn text), and the byte-wise helpers that must not split a CP932 character.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Converts CP932 text to UTF-8; bytes that do not convert become U+FFFD.
std::string cp932ToUtf8(const char* text);
// The same into out (size bytes, at least 3 per byte of the text and one for the end, which always
// suffices), for the first length bytes of text or up to its end; the bytes written, without the
// terminating zero. Allocates nothing once its converter is open (drawn texts, every frame).
size_t cp932ToUtf8Into(const char* text, size_t length, char* out, size_t size);
// Converts UTF-8 text to CP932 (used by tests and tools only); unconvertible characters become '?'.
std::string utf8ToCp932(const char* text);

// 1 when the byte starts a two-byte CP932 character.
inline int isCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The length of the longest prefix of text (at most maxBytes bytes) that ends on a character boundary.
size_t cp932FitLength(const char* text, size_t maxBytes);

// vsnprintf into out (size >= 1) that never leaves half a character: a text cut at the end is cut
// back to the last whole character.
void cp932FormatV(char* out, size_t size, const char* format, va_list args);

// Copies src into dst (size dstSize, dstSize >= 1), cut on a character boundary, always terminated.
void cp932Copy(char* dst, size_t dstSize, const char* src);
