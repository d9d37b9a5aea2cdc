// The Huffman decoder of the asset archives: header, code tree, and a table of the next 12 bits
// that yields up to three symbols a lookup.
#include "archive/huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "archive/archive_format.h"

namespace {

constexpr int kSymbols = 256;
constexpr int kNodes = 511;
constexpr int kRoot = 510;
// The table is indexed by the next kTableBits data bits; 4096 entries of 4 bytes stay in the first
// level cache beside the output being written.
constexpr int kTableBits = 12;
constexpr unsigned kTableMask = (1u << kTableBits) - 1;

struct CodeTree {
    uint16_t child[2][kNodes];
};

// A table entry, 32 bits: bits 0..3 the data bits it takes, bits 6..7 the symbols it gives (0 to 3)
// and bits 8..31 those symbols, first at bits 8..15. With 0 symbols the code is longer than the table:
// bits 8..23 hold the node reached after kTableBits bits, and bits 0..3 are kTableBits. Bits 4..5 stay
// 0, so the entry itself is a valid shift count for the bits it takes.
using TableEntry = uint32_t;
// The data words and the entries' symbols are moved with memcpy in the machine's byte order.
static_assert(std::endian::native == std::endian::little, "the decoder reads and writes little-endian words");
constexpr unsigned entryBits(TableEntry e) { return e & 15u; }
constexpr unsigned entryCount(TableEntry e) { return (e >> 6) & 3u; }

// Every symbol takes part, weight 0 included; each merge picks the two nodes without parent of least
// (weight, node index), the first becoming the bit-0 child. The merged nodes are made in order of
// weight (each sum is at least the one before it) and of index, so with the symbols sorted by
// (weight, index) the next pick always heads one of the two queues; at equal weights the symbol's
// lower index wins.
void buildTree(const uint16_t weight[kSymbols], CodeTree* tree) {
    uint64_t nodeWeight[kNodes];
    uint16_t symbols[kSymbols];
    for (int i = 0; i < kSymbols; ++i) {
        nodeWeight[i] = weight[i];
        symbols[i] = (uint16_t)i;
    }
    std::stable_sort(symbols, symbols + kSymbols, [&](uint16_t a, uint16_t b) { return weight[a] < weight[b]; });
    int nextSymbol = 0, nextMerged = kSymbols;
    for (int made = kSymbols; made < kNodes; ++made) {
        auto pick = [&]() -> int {
            if (nextSymbol < kSymbols && (nextMerged == made || nodeWeight[symbols[nextSymbol]] <= nodeWeight[nextMerged]))
                return symbols[nextSymbol++];
            return nextMerged++;
        };
        const int first = pick();
        const int second = pick();
        nodeWeight[made] = nodeWeight[first] + nodeWeight[second];
        tree->child[0][made] = (uint16_t)first;
        tree->child[1][made] = (uint16_t)second;
    }
}

// The first code of every kTableBits-bit value, least significant bit first: the symbol and its
// length, or for a longer code the node after kTableBits bits (length 0), filled code by code from
// the root.
struct FirstCode {
    uint16_t node;
    uint8_t bits;
};

void fillFirstCodes(const CodeTree& tree, int node, unsigned code, int depth, FirstCode first[1 << kTableBits]) {
    if (node < kSymbols || depth == kTableBits) {
        FirstCode f{(uint16_t)node, (uint8_t)(node < kSymbols ? depth : 0)};
        for (unsigned v = code; v < (1u << kTableBits); v += 1u << depth) first[v] = f;
        return;
    }
    fillFirstCodes(tree, tree.child[0][node], code, depth + 1, first);
    fillFirstCodes(tree, tree.child[1][node], code | 1u << depth, depth + 1, first);
}

// Each entry takes as many whole codes, up to three, as its bits hold. A code found in a value
// shifted right (zeros coming in on top) is a whole code of the original value exactly when it is
// no longer than the bits that value still has.
void buildTable(const CodeTree& tree, TableEntry table[1 << kTableBits]) {
    static_assert(kTableBits <= 15, "an entry's bit count has four bits");
    FirstCode first[1 << kTableBits];
    fillFirstCodes(tree, kRoot, 0, 0, first);
    for (unsigned v = 0; v < (1u << kTableBits); ++v) {
        if (first[v].bits == 0) {
            table[v] = (TableEntry)first[v].node << 8 | kTableBits;
            continue;
        }
        unsigned bits = 0, count = 0, symbols = 0;
        while (count < 3) {
            const FirstCode& f = first[v >> bits];
            if (f.bits == 0 || bits + f.bits > kTableBits) break;
            symbols |= (unsigned)f.node << (8 * count);
            bits += f.bits;
            ++count;
        }
        table[v] = symbols << 8 | count << 6 | bits;
    }
}

}  // namespace

uint64_t readArchiveBits(ArchiveBitCursor* cursor, uint8_t n) {
    if (n > 64) n = 64;
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t bit = 0;
        if (cursor->byteIndex < cursor->size) {
            bit = (cursor->bytes[cursor->byteIndex] >> (7 - cursor->bitIndex)) & 1u;
        } else {
            cursor->overrun = 1;
        }
        value = (value << 1) | bit;
        if (++cursor->bitIndex == 8) {
            cursor->bitIndex = 0;
            ++cursor->byteIndex;
        }
    }
    return value;
}

int64_t decodeArchiveHuffman(const uint8_t* stream, uint64_t streamBytes, uint8_t* dst, uint64_t dstBytes) {
    if (!stream) return kArchiveRefused;
    ArchiveBitCursor cursor{stream, streamBytes, 0, 0, 0};
    uint64_t decoded = readArchiveBits(&cursor, (uint8_t)(readArchiveBits(&cursor, 6) + 1));
    readArchiveBits(&cursor, (uint8_t)(readArchiveBits(&cursor, 6) + 1));  // the coded size, not needed
    uint16_t weight[kSymbols];
    for (int i = 0; i < kSymbols; ++i) {
        uint8_t w = (uint8_t)readArchiveBits(&cursor, 3);
        uint64_t sign = readArchiveBits(&cursor, 1);
        uint16_t v = (uint16_t)readArchiveBits(&cursor, (uint8_t)((w + 1) * 2));
        if (i == 0) weight[i] = v;
        else weight[i] = (uint16_t)(sign ? weight[i - 1] - v : weight[i - 1] + v);
    }
    if (cursor.overrun) return kArchiveRefused;
    uint64_t dataStart = cursor.byteIndex + (cursor.bitIndex ? 1 : 0);
    uint64_t dataBytes = streamBytes > dataStart ? streamBytes - dataStart : 0;
    // Every code is at least one bit long.
    if (dataBytes > (UINT64_MAX >> 4) || decoded > dataBytes * 8) return kArchiveRefused;
    if (!dst) return (int64_t)decoded;
    if (decoded > dstBytes) return kArchiveRefused;
    if (decoded == 0) return 0;

    CodeTree tree;
    buildTree(weight, &tree);
    TableEntry table[1 << kTableBits];
    buildTable(tree, table);

    const uint8_t* data = stream + dataStart;
    const uint8_t* const dataEnd = data + dataBytes;
    const uint64_t totalBits = dataBytes * 8;
    // A 64-bit buffer of the next data bits, least significant first, refilled a word at a time while
    // eight bytes remain and a byte at a time after that; the bits above the ones held are 0, and
    // bits past the stream's end are never taken.
    const uint8_t* next = data;
    uint64_t buffer = 0;
    unsigned held = 0;
    auto refillWord = [&]() {
        uint64_t word;
        std::memcpy(&word, next, 8);
        buffer |= word << held;
        next += (63 - held) >> 3;
        held |= 56;
    };
    auto refill = [&]() {
        if (dataEnd - next >= 8) {
            refillWord();
        } else {
            while (held <= 56 && next < dataEnd) {
                buffer |= (uint64_t)*next++ << held;
                held += 8;
            }
        }
    };
    auto bitsUsed = [&]() { return (uint64_t)(next - data) * 8 - held; };
    // One lookup of the fast loop: writes four bytes, the entry's symbols first, and keeps as many as
    // the entry gives; false, taking nothing, at a code longer than the table.
    auto fastStep = [&](uint64_t& at) {
        const TableEntry e = table[buffer & kTableMask];
        if (entryCount(e) == 0) return false;
        const uint32_t symbols = e >> 8;
        std::memcpy(dst + at, &symbols, 4);
        buffer >>= e & 63u;
        held -= entryBits(e);
        at += entryCount(e);
        return true;
    };
    // Four lookups take at most 4 * kTableBits bits of the 56 or more a word refill leaves, and write
    // within the 4 * 3 + 1 bytes from where they start.
    static_assert(4 * kTableBits <= 56, "four lookups fit in one refill");
    constexpr uint64_t kFastRoom = 16;
    uint64_t out = 0;
    while (out < decoded) {
        while (decoded - out >= kFastRoom && dataEnd - next >= 8) {
            refillWord();
            if (!fastStep(out) || !fastStep(out) || !fastStep(out) || !fastStep(out)) break;
        }
        if (out >= decoded) break;
        // One lookup the careful way, near the end of the output or of the stream, where a lookup may
        // see bits past the stream's end, or at a code longer than the table.
        if (held < kTableBits) refill();
        const TableEntry e = table[buffer & kTableMask];
        const unsigned count = entryCount(e);
        if (count != 0 && entryBits(e) <= held && count <= decoded - out) {
            for (unsigned i = 0; i < count; ++i) dst[out++] = (uint8_t)(e >> (8 + 8 * i));
            buffer >>= entryBits(e);
            held -= entryBits(e);
            continue;
        }
        // One code bit by bit, from the node the table gives for a long code or else from the root.
        int node = kRoot;
        if (count == 0 && held >= kTableBits) {
            node = (int)(e >> 8);
            buffer >>= kTableBits;
            held -= kTableBits;
        }
        while (node >= kSymbols) {
            if (held == 0) {
                refill();
                if (held == 0) return kArchiveRefused;  // the code runs past the stream's end
            }
            node = tree.child[buffer & 1u][node];
            buffer >>= 1;
            held -= 1;
        }
        dst[out++] = (uint8_t)node;
    }
    if (bitsUsed() > totalBits) return kArchiveRefused;
    return (int64_t)decoded;
}
