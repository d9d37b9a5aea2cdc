// Shared pieces of the archive tests: writer options, the kit's log captured, whole reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "kit/raw_files.h"
#include "tests/support/archive_writer.h"

inline ArchiveWriterOptions writerOptions(const std::string& key, uint32_t flags = 0, uint8_t headKb = 255) {
    ArchiveWriterOptions o;
    o.keyString = key;
    o.defaultKeyString = defaultArchiveKeyString();
    o.flags = flags;
    o.huffmanHeadKb = headKb;
    return o;
}

// Bytes that compress (text with repeats) but are not trivial.
inline std::string sampleBytes(size_t n, uint32_t seed) {
    std::string s;
    uint32_t x = seed * 2654435761u + 1;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        if ((x >> 16) % 4 == 0) s += "駅,普通,快速," + std::to_string((x >> 8) % 1000) + "\r\n";
        else s.push_back((char)(x >> 24));
    }
    s.resize(n);
    return s;
}

// The kit's log lines, captured while a test runs.
inline std::string& capturedKitLog() {
    static std::string log;
    return log;
}
inline void captureKitLog() {
    capturedKitLog().clear();
    setKitLogHook([](const char* text) { capturedKitLog() += text; });
}

inline std::string readWhole(uint32_t handle) {
    std::string out;
    char buffer[777];  // an odd size: plain reads unscramble at every phase of the key
    for (;;) {
        int64_t got = readArchivedFile(buffer, 1, sizeof buffer, handle);
        if (got <= 0) break;
        out.append(buffer, (size_t)got);
    }
    return out;
}

// Reader settings for a test: extension "bin", the key given, every archive nothing holds closed.
inline void resetReader(const char* key) {
    releaseUnusedArchives();
    resetArchiveKeySettings();
    setArchiveExtension("bin");
    setArchiveKeyString(key);
}
