// The test-only archive writer: tree layout, names, keys, scrambling, the LZ encoder (hash chains) and
// the Huffman encoder (the decoder's tree rules, weights scaled to 16 bits).
#include "tests/support/archive_writer.h"

#include <iconv.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// [SECTION] little helpers

void putU16(std::string* s, uint16_t v) {
    // Little-endian, low byte first, like every multi-byte field the writer emits.
    s->push_back((char)(v & 0xFF));
    s->push_back((char)(v >> 8));
}
void putU32(std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back((char)(v >> (8 * i)));
}
void putU64(std::string* s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s->push_back((char)(v >> (8 * i)));
}
// Patches a field in place once its value is known, as the header's offsets and sizes are.
void setU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void setU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Maps a code-page number to an iconv encoding name; any number not listed falls back to CP932,
// which fromCp932 treats as no conversion.
const char* iconvName(uint32_t code) {
    switch (code) {
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        case 1252: return "CP1252";
        case 65001: return "UTF-8";
        case 32764: return "ISO-8859-15";
        case 32766: return "UTF-32LE";
        case 32767: return "UTF-32BE";
        default: return "CP932";
    }
}

int fromCp932(const std::string& text, uint32_t code, std::string* out) {
    out->clear();
    const char* to = iconvName(code);
    if (std::strcmp(to, "CP932") == 0) {
        *out = text;
        return 0;
    }
    iconv_t cd = iconv_open(to, "CP932");
    if (cd == (iconv_t)-1) return -1;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    // Four output bytes per input byte covers the widest targets, UTF-32, where a one- or two-byte
    // CP932 character becomes four bytes.
    std::string result(text.size() * 4 + 16, '\0');
    char* outPtr = result.data();
    size_t outLeft = result.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A failed conversion returns -1, which buildArchiveImage passes on as a failed build.
    if (r == (size_t)-1) return -1;
    // outLeft is what iconv did not use, so this trims the buffer to the bytes written.
    result.resize(result.size() - outLeft);
    *out = result;
    return 0;
}

size_t unitSize(uint32_t code) {
    if (code == 1200 || code == 1201) return 2;
    if (code == 32766 || code == 32767) return 4;
    return 1;
}

// Returns the length of the character at i: CP932 lead bytes 0x81..0x9F and 0xE0..0xFC, and
// 0x81..0xFE on pages 936, 949 and 950, take two bytes, UTF-8 goes by its lead byte, and the
// result is clipped to the bytes left so a cut-off character at the end cannot step past the
// string.
size_t charBytes(uint32_t code, const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n = unitSize(code);
    if (n == 1) {
        if (code == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) n = 2;
        else if ((code == 936 || code == 949 || code == 950) && c >= 0x81 && c <= 0xFE) n = 2;
        else if (code == 65001) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    }
    return std::min(n, s.size() - i);
}

// a..z to A..Z per character; the letter sits in the unit's low byte.
std::string upperName(uint32_t code, const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size();) {
        size_t n = charBytes(code, out, i);
        size_t u = unitSize(code);
        // Only a character of exactly one code unit is changed, so a CP932 trail byte that happens
        // to lie in a..z stays as it is.
        if (n == u) {
            size_t low = (code == 1201 || code == 32767) ? i + u - 1 : i;
            int othersZero = 1;
            // The unit's other bytes must be zero: UTF-16LE 61 00 becomes 41 00, while 61 01 is
            // another character and is left alone.
            for (size_t k = i; k < i + u; ++k) {
                if (k != low && out[k] != 0) othersZero = 0;
            }
            if (othersZero && out[low] >= 'a' && out[low] <= 'z') out[low] = (char)(out[low] - 'a' + 'A');
        }
        i += n;
    }
    return out;
}

// The key byte is picked by position + (i - from) modulo 7, so the same key lines up differently
// for a different starting position.
void xorBytes(std::string* s, size_t from, uint64_t position, const std::string& key) {
    for (size_t i = from; i < s->size(); ++i) (*s)[i] = (char)((uint8_t)(*s)[i] ^ (uint8_t)key[(position + (i - from)) % 7]);
}

// [SECTION] Huffman tree (the same rules as the reader's: lowest weight first, lowest index on ties)

struct Tree {
    // Leaves 0..255 are the byte values; internal nodes 256..510 are made in order, the root last
    // at 510, and child[bit][n] is the node reached by that bit.
    int child[2][511];
};

// Each of the 255 merges takes the two unused nodes of least weight, scanning upward with strict
// comparisons so ties go to the lower index: weights 2, 2, 1 at indices 5, 9, 12 give a = 12 and b
// = 5, and a becomes the 0 child. Zero-weight symbols still get leaves, so every byte value has a
// code.
void buildTree(const uint16_t* weight, Tree* tree) {
    uint64_t w[511];
    bool used[511] = {};
    for (int i = 0; i < 256; ++i) w[i] = weight[i];
    for (int n = 256; n < 511; ++n) {
        int a = -1, b = -1;
        for (int i = 0; i < n; ++i) {
            if (used[i]) continue;
            if (a < 0 || w[i] < w[a]) {
                b = a;
                a = i;
            } else if (b < 0 || w[i] < w[b]) {
                b = i;
            }
        }
        w[n] = w[a] + w[b];
        used[a] = used[b] = true;
        tree->child[0][n] = a;
        tree->child[1][n] = b;
    }
}

struct BitWriter {
    std::string bytes;
    int bit = 0;  // bits used in the last byte
    // Writes the low n bits of value highest first, filling each byte from its top bit; a fresh
    // zero byte is appended whenever the last one is full.
    void msb(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bit == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = (char)(bytes.back() | (0x80 >> bit));
            bit = (bit + 1) & 7;
        }
    }
};

// Returns 0 for 0, which is why callers take at least 1.
int bitLength(uint64_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// [SECTION] the tree of the archive

struct Node {
    // entryOffset is the node's 72-byte entry in the file table, dirOffset a folder's 32-byte
    // record in the directory table.
    std::string name;  // CP932
    int isDirectory;
    int fileIndex;     // input file, -1 for folders
    std::vector<int> children;
    uint64_t entryOffset = 0;
    uint64_t dirOffset = 0;
};

}  // namespace

// [SECTION] encoders

std::string encodeArchiveLz(const std::string& input) {
    const size_t n = input.size();
    const uint8_t* in = (const uint8_t*)input.data();
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i) counts[in[i]]++;
    // The escape is the least frequent byte value, the lowest value on ties, so doubling escaped
    // literals costs least.
    int escape = 0;
    for (int b = 1; b < 256; ++b) {
        if (counts[b] < counts[escape]) escape = b;
    }
    std::string out;
    // Header: the original size, the stream's total size (patched at the end, these 9 bytes
    // included), then the escape byte.
    putU32(&out, (uint32_t)n);
    putU32(&out, 0);
    out.push_back((char)escape);

    constexpr int kHashBits = 16;
    constexpr size_t kMaxDistance = 1u << 24;
    // 8195 is 4 plus the largest extra length a match can carry: 31 in the token's five bits plus
    // 255 × 32 from the extension byte.
    constexpr size_t kMaxLength = 8195;
    constexpr int kMaxChain = 24;
    std::vector<int64_t> head(1u << kHashBits, -1);
    std::vector<int64_t> prev(n, -1);
    auto hashAt = [&](size_t i) {
        // Hashes the four bytes at i multiplicatively and keeps the top 16 bits; callers make sure
        // four bytes remain.
        uint32_t v = (uint32_t)in[i] | (uint32_t)in[i + 1] << 8 | (uint32_t)in[i + 2] << 16 | (uint32_t)in[i + 3] << 24;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    // head[h] holds the latest position with hash h and prev links each position to the previous
    // one, giving a chain newest first; positions with fewer than four bytes left are never
    // chained.
    auto insert = [&](size_t i) {
        if (i + 4 > n) return;
        uint32_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = (int64_t)i;
    };
    uint64_t lastDistance = 0;
    size_t i = 0;
    while (i < n) {
        size_t bestLength = 0, bestDistance = 0;
        if (i + 4 <= n) {
            int depth = 0;
            // At most 24 candidates are tried and the walk stops at the first one more than 2^24
            // back; a candidate only shares the hash, so the length loop compares the real bytes,
            // and a match reaching the limit ends the search.
            for (int64_t c = head[hashAt(i)]; c >= 0 && depth < kMaxChain; c = prev[c], ++depth) {
                size_t distance = i - (size_t)c;
                if (distance > kMaxDistance) break;
                size_t limit = std::min(kMaxLength, n - i);
                size_t length = 0;
                while (length < limit && in[c + length] == in[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit) break;
                }
            }
        }
        if (bestLength >= 4) {
            uint64_t field = bestDistance - 1;
            // Code 3 stores no distance and is used when the distance is one more than the
            // previous match's; codes 0, 1 and 2 store the distance minus one in 1, 2 or 3 bytes.
            int code = bestDistance == lastDistance + 1 ? 3 : field < 0x100 ? 0 : field < 0x10000 ? 1 : 2;
            uint64_t extra = bestLength - 4;
            int extended = extra > 31;
            // Token bits: 3..7 hold the low five bits of length - 4, bit 2 is set when an
            // extension byte with the rest follows, bits 0..1 hold the distance code.
            int token = (int)((extra & 31) << 3) | (extended ? 4 : 0) | code;
            if (token == 255) {
                // 255 cannot be written (the code byte after the escape has only 255 values): spell
                // the distance out instead.
                code = field < 0x100 ? 0 : field < 0x10000 ? 1 : 2;
                token = (int)((extra & 31) << 3) | 4 | code;
            }
            int fieldBytes = code == 3 ? 0 : code + 1;
            // A match is sent only when it is at least as long as its own coding: a 4-byte match
            // needing three distance bytes costs 5 and goes out as literals.
            size_t cost = 2 + (size_t)extended + (size_t)fieldBytes;
            if (bestLength >= cost) {
                out.push_back((char)escape);
                // Tokens at or above the escape are written one higher, so the escape followed by
                // itself can only mean a literal escape byte.
                out.push_back((char)(token >= escape ? token + 1 : token));
                if (extended) out.push_back((char)(extra >> 5));
                for (int k = 0; k < fieldBytes; ++k) out.push_back((char)(field >> (8 * k)));
                lastDistance = bestDistance;
                // Every position inside the match is chained so later matches can start within it.
                for (size_t k = 0; k < bestLength; ++k) insert(i + k);
                i += bestLength;
                continue;
            }
        }
        out.push_back((char)in[i]);
        if (in[i] == escape) out.push_back((char)escape);
        insert(i);
        ++i;
    }
    setU32((uint8_t*)out.data() + 4, (uint32_t)out.size());
    return out;
}

std::string encodeArchiveHuffman(const std::string& input) {
    uint64_t counts[256] = {};
    for (unsigned char c : input) counts[c]++;
    uint64_t most = *std::max_element(counts, counts + 256);
    uint16_t weight[256];
    for (int i = 0; i < 256; ++i) {
        // Counts above 65535 are scaled so the largest becomes 65535; a present symbol that would
        // round to 0, such as 1 of 200000, is kept at 1.
        uint64_t w = most > 65535 ? counts[i] * 65535 / most : counts[i];
        if (counts[i] && w == 0) w = 1;
        weight[i] = (uint16_t)w;
    }
    Tree tree;
    buildTree(weight, &tree);
    // Each symbol's code: its path from the root, first bit at the root.
    std::vector<std::vector<uint8_t>> code(256);
    std::vector<std::vector<uint8_t>> path(511);
    // Children always have lower indices than their parent, so walking down from the root sets
    // each parent's path before its children copy it.
    for (int node = 510; node >= 256; --node) {
        for (int bit = 0; bit < 2; ++bit) {
            int c = tree.child[bit][node];
            path[c] = path[node];
            path[c].push_back((uint8_t)bit);
        }
    }
    for (int s = 0; s < 256; ++s) code[s] = path[s];

    std::string data;
    uint32_t acc = 0;
    int used = 0;
    // Code bits fill each data byte lowest bit first, the opposite of the header's order; a last
    // partial byte is padded with zero bits.
    for (unsigned char c : input) {
        for (uint8_t bit : code[c]) {
            acc |= (uint32_t)bit << used;
            if (++used == 8) {
                data.push_back((char)acc);
                acc = 0;
                used = 0;
            }
        }
    }
    if (used) data.push_back((char)acc);

    // Each size is given as a 6-bit bit count less one, then that many bits, most significant
    // first.
    BitWriter header;
    int sizeBits = std::max(1, bitLength(input.size()));
    header.msb((uint64_t)(sizeBits - 1), 6);
    header.msb(input.size(), sizeBits);
    int codedBits = std::max(1, bitLength(data.size()));
    header.msb((uint64_t)(codedBits - 1), 6);
    header.msb(data.size(), codedBits);
    for (int i = 0; i < 256; ++i) {
        // Weights follow as differences from the previous weight: a 3-bit w, a sign bit and (w +
        // 1) × 2 bits of magnitude; a difference of 5 has 3 bits, so w = 1 and 4 bits follow, and
        // 65535 needs w = 7, the most 3 bits hold.
        uint32_t v = i == 0 ? weight[0] : (uint32_t)std::abs((int)weight[i] - (int)weight[i - 1]);
        int negative = i > 0 && weight[i] < weight[i - 1];
        int bits = std::max(1, bitLength(v));
        int w = (bits + 1) / 2 - 1;
        header.msb((uint64_t)w, 3);
        header.msb((uint64_t)negative, 1);
        header.msb(v, (w + 1) * 2);
    }
    // The header's last byte is padded with zero bits, so the data starts on a byte boundary.
    return header.bytes + data;
}

std::string archiveWriterKey(const std::string& text, const std::string& defaultKeyString) {
    std::string t = text;
    // A text under 4 bytes has the default key string appended before it is split.
    if (t.size() < 4) t += defaultKeyString;
    std::string even, odd;
    // Bytes at even and odd indices get separate CRC-32s, so "ABCDE" splits into "ACE" and "BD";
    // the key is the even CRC's four bytes, low first, then the odd CRC's low three.
    for (size_t i = 0; i < t.size(); ++i) (i % 2 ? odd : even).push_back(t[i]);
    uint32_t k1 = (uint32_t)crc32(0L, (const Bytef*)even.data(), (uInt)even.size());
    uint32_t k2 = (uint32_t)crc32(0L, (const Bytef*)odd.data(), (uInt)odd.size());
    std::string key(7, '\0');
    for (int i = 0; i < 4; ++i) key[i] = (char)(k1 >> (8 * i));
    for (int i = 0; i < 3; ++i) key[4 + i] = (char)(k2 >> (8 * i));
    return key;
}

// [SECTION] layout

int buildArchiveImage(const std::vector<ArchiveWriterFile>& files, const ArchiveWriterOptions& options,
                      ArchiveImage* image) {
    const uint32_t cp = options.codePage;
    std::vector<Node> nodes(1);
    // Node 0 is the root, with an empty name.
    nodes[0] = Node{"", 1, -1, {}};
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string& path = files[f].path;
        int current = 0;
        size_t start = 0;
        for (;;) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // A part followed by a slash is a folder; the walk ends at the last part, and a
            // trailing slash makes that last part an empty folder.
            int last = slash == std::string::npos || slash + 1 == path.size();
            int wantDirectory = slash != std::string::npos;
            // An empty part, as from a leading or doubled slash, ends the walk there.
            if (part.empty()) break;
            int found = -1;
            for (int c : nodes[current].children) {
                if (nodes[c].name == part && nodes[c].isDirectory == wantDirectory) found = c;
            }
            // Folders of the same name are reused, but each file part adds a new node, so a path
            // given twice gives two entries.
            if (found < 0 || !wantDirectory) {
                nodes.push_back(Node{part, wantDirectory, wantDirectory ? -1 : (int)f, {}});
                found = (int)nodes.size() - 1;
                nodes[current].children.push_back(found);
            }
            current = found;
            if (last) break;
            start = slash + 1;
        }
    }

    // Directories in depth-first order; each directory's entries together in the file table.
    std::vector<int> dirs{0};
    // dirs grows while it is read, so each folder's subfolders are queued behind every folder
    // found earlier; a folder's index here also fixes its record offset, 32 × index.
    for (size_t k = 0; k < dirs.size(); ++k) {
        for (int c : nodes[dirs[k]].children) {
            if (nodes[c].isDirectory) dirs.push_back(c);
        }
    }
    std::string names, fileTable, dirTable;
    auto addName = [&](const std::string& cp932Name, uint64_t* offset) {
        std::string display;
        if (fromCp932(cp932Name, cp, &display) != 0) return -1;
        std::string upper = upperName(cp, display);
        // Units of 4 bytes cover the name plus at least one zero: 3 bytes take one unit, 4 bytes
        // take two.
        size_t units = (display.size() + 4) / 4;
        uint32_t sum = 0;
        // The check word is the byte sum of the upper-case name, kept to its low 16 bits.
        for (unsigned char c : upper) sum += c;
        *offset = names.size();
        putU16(&names, (uint16_t)units);
        putU16(&names, (uint16_t)sum);
        upper.resize(units * 4, '\0');
        display.resize(units * 4, '\0');
        // Each name record is the unit count, the check word, then the upper-case and the display
        // name, both padded to the same length.
        names += upper + display;
        return 0;
    };
    // Entry offsets: the root's own entry first, then each directory's children.
    uint64_t nextEntry = 72;
    nodes[0].entryOffset = 0;
    std::map<int, uint64_t> firstEntry;
    for (int d : dirs) {
        firstEntry[d] = nextEntry;
        for (int c : nodes[d].children) {
            nodes[c].entryOffset = nextEntry;
            nextEntry += 72;
        }
    }
    for (size_t k = 0; k < dirs.size(); ++k) nodes[dirs[k]].dirOffset = 32 * k;

    image->fileEntryOffsets.assign(files.size(), 0);
    image->dataAddresses.assign(files.size(), 0);
    image->data.clear();
    // Writing entries in this order, the root and then each folder's children in dirs order, puts
    // each one at the offset assigned above.
    std::vector<int> entryOrder{0};
    for (int d : dirs) {
        for (int c : nodes[d].children) entryOrder.push_back(c);
    }
    const std::string keyText = options.keySet ? options.keyString.substr(0, 63) : options.defaultKeyString;
    // h bytes at each end of a stream are Huffman-coded when the head size is not 255.
    const uint64_t h = (uint64_t)options.huffmanHeadKb * 1024;
    std::map<int, int> parentOf;
    for (int d : dirs) {
        for (int c : nodes[d].children) parentOf[c] = d;
    }
    for (int e : entryOrder) {
        const Node& node = nodes[e];
        uint64_t nameOffset;
        if (addName(node.name, &nameOffset) != 0) return -1;
        uint64_t attributes = node.isDirectory ? 0x10 : 0x20;
        // All ones marks a stage that was not used.
        uint64_t created = 0, written = 0, address = 0, size = 0, lzSize = ~0ULL, huffmanSize = ~0ULL;
        if (node.isDirectory) {
            // A folder's address is its record offset in the directory table.
            address = node.dirOffset;
        } else {
            const ArchiveWriterFile& file = files[node.fileIndex];
            created = file.creationTime;
            written = file.lastWriteTime;
            size = file.bytes.size();
            std::string s = file.bytes;
            if (file.storage == kStoreLz || file.storage == kStoreLzHuffman) {
                s = encodeArchiveLz(file.bytes);
                lzSize = s.size();
            }
            std::string stored = s;
            if (file.storage == kStoreHuffman || file.storage == kStoreLzHuffman) {
                // 255, or a stream of at most 2h bytes, codes the stream whole; otherwise head and
                // tail are coded together and the middle follows raw: with h = 1024 and 5000
                // bytes, 2048 bytes are coded and 2952 appended.
                if (options.huffmanHeadKb == 255 || s.size() <= 2 * h) {
                    stored = encodeArchiveHuffman(s);
                    huffmanSize = stored.size();
                } else {
                    std::string ends = s.substr(0, h) + s.substr(s.size() - h);
                    stored = encodeArchiveHuffman(ends);
                    huffmanSize = stored.size();
                    stored += s.substr(h, s.size() - 2 * h);
                }
            }
            // Flag 1 leaves file data unscrambled.
            if (!(options.flags & 1)) {
                // The file key string: key text, the file's upper-case name, then its folders upwards.
                std::string keyString = keyText;
                std::string display;
                fromCp932(node.name, cp, &display);
                keyString += upperName(cp, display);
                // Folder names are added from the parent upward, the root's empty name excluded.
                for (int d = parentOf[e]; d != 0; d = parentOf[d]) {
                    fromCp932(nodes[d].name, cp, &display);
                    keyString += upperName(cp, display);
                }
                std::string key = archiveWriterKey(keyString, options.defaultKeyString);
                // The key position starts at the file's unpacked size rather than 0.
                xorBytes(&stored, 0, size, key);
            }
            // Addresses are relative to the start of the data area, which follows the 64-byte
            // header.
            address = image->data.size();
            image->data += stored;
            image->fileEntryOffsets[node.fileIndex] = node.entryOffset;
            image->dataAddresses[node.fileIndex] = address;
        }
        putU64(&fileTable, nameOffset);
        putU64(&fileTable, attributes);
        putU64(&fileTable, created);
        putU64(&fileTable, 0);
        putU64(&fileTable, written);
        putU64(&fileTable, address);
        putU64(&fileTable, size);
        putU64(&fileTable, lzSize);
        putU64(&fileTable, huffmanSize);
    }
    for (int d : dirs) {
        putU64(&dirTable, nodes[d].entryOffset);
        // Each folder record: its own entry, its parent's record offset (all ones for the root),
        // its child count and its first child's entry, 0 when it has none.
        putU64(&dirTable, d == 0 ? ~0ULL : nodes[parentOf[d]].dirOffset);
        putU64(&dirTable, nodes[d].children.size());
        putU64(&dirTable, nodes[d].children.empty() ? 0 : firstEntry[d]);
    }
    image->fileTableOffset = names.size();
    image->dirTableOffset = names.size() + fileTable.size();
    // The header block is the names, then the file table, then the directory table; both offsets
    // count from its start.
    image->headerBlock = names + fileTable + dirTable;

    std::memset(image->header, 0, sizeof image->header);
    // The sizes at 4 and 16 are filled in by assembleArchive; the code page written is
    // headerCodePage when it is set.
    image->header[0] = 'D';
    image->header[1] = 'X';
    image->header[2] = 8;
    setU64(image->header + 8, 64);  // dataStart
    setU64(image->header + 24, image->fileTableOffset);
    setU64(image->header + 32, image->dirTableOffset);
    setU32(image->header + 40, options.headerCodePage ? options.headerCodePage : cp);
    setU32(image->header + 44, options.flags);
    image->header[48] = options.huffmanHeadKb;
    return 0;
}

std::string assembleArchive(const ArchiveImage& image, const ArchiveWriterOptions& options) {
    uint8_t header[64];
    std::memcpy(header, image.header, sizeof header);
    std::string stored = image.headerBlock;
    // Unless flag 2 is set the header block is LZ-coded and then Huffman-coded; it is scrambled
    // with the archive's key text alone, from position 0.
    if (!(options.flags & 2)) stored = encodeArchiveHuffman(encodeArchiveLz(image.headerBlock));
    if (!(options.flags & 1)) {
        const std::string keyText = options.keySet ? options.keyString.substr(0, 63) : options.defaultKeyString;
        xorBytes(&stored, 0, 0, archiveWriterKey(keyText, options.defaultKeyString));
    }
    // Bytes 4..7 hold the decoded block's size and 16..23 where the stored block starts, right
    // after the data.
    setU32(header + 4, (uint32_t)image.headerBlock.size());
    setU64(header + 16, 64 + image.data.size());
    return std::string((const char*)header, sizeof header) + image.data + stored;
}

std::string buildArchive(const std::vector<ArchiveWriterFile>& files, const ArchiveWriterOptions& options) {
    ArchiveImage image;
    // A name that does not convert gives an empty string.
    if (buildArchiveImage(files, options, &image) != 0) return std::string();
    return assembleArchive(image, options);
}

int writeArchiveFile(const std::string& hostPath, const std::string& bytes) {
    // Writing to a .tmp name and renaming means hostPath is either replaced whole or left as it
    // was; a short write or a failing close also counts as failure, and the temporary file is
    // removed.
    std::string temp = hostPath + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return -1;
    int ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok &= std::fclose(f) == 0;
    if (!ok || std::rename(temp.c_str(), hostPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return 0;
}
