// Damaged copies of a good data file, for the tests that feed a reader every kind of bad file. The
// files are blocks behind a 16-byte header whose first two 32-bit words are the tag and the length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

class FileEdits {
public:
    explicit FileEdits(std::string good) : good_(std::move(good)) {}
    const std::string& good() const { return good_; }
    // The length word of the block header at `at`.
    int lengthAt(size_t at) const {
        int32_t v;
        std::memcpy(&v, good_.data() + at + 4, 4);
        return (int)v;
    }
    // The file cut after n bytes.
    std::string cut(size_t n) const { return good_.substr(0, n); }
    // The file with the 32-bit word at `at` set to value.
    std::string withWord(size_t at, int32_t value) const {
        std::string s = good_;
        std::memcpy(s.data() + at, &value, 4);
        return s;
    }

private:
    std::string good_;
};
