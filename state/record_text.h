// Byte-safe access to the fixed-width text fields of the records: a field may fill its width without
// a terminator, so every read stays inside the field and every write is cut on a CP932 boundary.
#pragma once

#include <cstddef>
#include <cstring>

#include "kit/text.h"

// A terminated copy of the field.
template <size_t N>
const char* recordText(const char (&field)[N], char (&copy)[N + 1]) {
    std::memcpy(copy, field, N);
    copy[N] = '\0';
    return copy;
}

// 1 when the field holds exactly the text (the whole text, byte for byte).
template <size_t N>
int textIs(const char (&field)[N], const char* text) {
    size_t stored = strnlen(field, N);
    size_t length = std::strlen(text);
    return stored == length && std::memcmp(field, text, length) == 0;
}

template <size_t N>
int textEmpty(const char (&field)[N]) {
    return field[0] == '\0';
}

// Writes the text into the field, cut to N - 1 bytes on a character boundary and terminated; the
// bytes behind the terminator are left as they were.
template <size_t N>
void setText(char (&field)[N], const char* text) {
    cp932Copy(field, N, text ? text : "");
}

// Copies one field into another of any width, cut to the target's width.
template <size_t N, size_t M>
void copyText(char (&to)[N], const char (&from)[M]) {
    char copy[M + 1];
    cp932Copy(to, N, recordText(from, copy));
}
