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
    for (int i = 0; i < kSymbols; ++i) nodeWeight[i] = weight[i];
    // The symbols sorted by (weight, index): a stable counting sort on the low byte of the weight,
    // then on the high byte.
    uint16_t symbols[kSymbols], byLow[kSymbols];
    {
        unsigned low[257] = {}, high[257] = {};
        for (int i = 0; i < kSymbols; ++i) {
            ++low[(weight[i] & 255u) + 1];
            ++high[(weight[i] >> 8) + 1];
        }
        for (int d = 0; d < 256; ++d) {
            low[d + 1] += low[d];
            high[d + 1] += high[d];
        }
        for (int i = 0; i < kSymbols; ++i) byLow[low[weight[i] & 255u]++] = (uint16_t)i;
        for (int k = 0; k < kSymbols; ++k) symbols[high[weight[byLow[k]] >> 8]++] = byLow[k];
    }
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

// Each value's first code, least significant bit first, as a table entry of one symbol, or for a
// code longer than the table of none with the node after kTableBits bits, filled code by code from
// the root; gives the length of the shortest code.
int fillFirstCodes(const CodeTree& tree, int node, unsigned code, int depth, TableEntry table[1 << kTableBits]) {
    if (node < kSymbols || depth == kTableBits) {
        const TableEntry e = node < kSymbols ? (TableEntry)node << 8 | 1u << 6 | (unsigned)depth
                                             : (TableEntry)node << 8 | kTableBits;
        for (unsigned v = code; v < (1u << kTableBits); v += 1u << depth) table[v] = e;
        return node < kSymbols ? depth : kTableBits + 1;
    }
    const int zero = fillFirstCodes(tree, tree.child[0][node], code, depth + 1, table);
    const int one = fillFirstCodes(tree, tree.child[1][node], code | 1u << depth, depth + 1, table);
    return std::min(zero, one);
}

// Each entry takes as many whole codes, up to three, as its bits hold. A code found in a value
// shifted right (zeros coming in on top) is a whole code of the original value exactly when it is
// no longer than the bits that value still has. The entries are extended in place from the top down,
// so the lower ones read are still of one symbol; only entries with room for the shortest code
// after their first one are looked at.
void buildTable(const CodeTree& tree, TableEntry table[1 << kTableBits]) {
    static_assert(kTableBits <= 15, "an entry's bit count has four bits");
    const unsigned shortest = (unsigned)fillFirstCodes(tree, kRoot, 0, 0, table);
    if (2 * shortest > kTableBits) return;
    for (unsigned v = 1u << kTableBits; v-- > 0;) {
        const TableEntry e = table[v];
        if (entryCount(e) == 0 || entryBits(e) + shortest > kTableBits) continue;
        unsigned bits = entryBits(e), count = 1, symbols = e >> 8;
        while (count < 3) {
            const TableEntry f = table[v >> bits];
            if (entryCount(f) == 0 || bits + entryBits(f) > kTableBits) break;
            symbols |= (f >> 8) << (8 * count);
            bits += entryBits(f);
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
    // The weights: while eight bytes remain from the cursor's byte, one big-endian word gives the 20
    // bits a weight takes at most; near the end bit by bit, where a read past the end counts.
    uint64_t at = cursor.byteIndex * 8 + cursor.bitIndex;
    uint16_t weight[kSymbols];
    for (int i = 0; i < kSymbols; ++i) {
        unsigned w, sign, v;
        if ((at >> 3) < streamBytes && streamBytes - (at >> 3) >= 8) {
            uint64_t word;
            std::memcpy(&word, stream + (at >> 3), 8);
            const uint32_t field = (uint32_t)((__builtin_bswap64(word) << (at & 7)) >> 44);
            w = field >> 17;
            sign = (field >> 16) & 1u;
            const unsigned n = (w + 1) * 2;
            v = (field >> (16 - n)) & ((1u << n) - 1);
            at += 4 + n;
        } else {
            cursor.byteIndex = at >> 3;
            cursor.bitIndex = (uint8_t)(at & 7);
            w = (unsigned)readArchiveBits(&cursor, 3);
            sign = (unsigned)readArchiveBits(&cursor, 1);
            v = (unsigned)readArchiveBits(&cursor, (uint8_t)((w + 1) * 2));
            at = cursor.byteIndex * 8 + cursor.bitIndex;
        }
        if (i == 0) weight[i] = (uint16_t)v;
        else weight[i] = (uint16_t)(sign ? weight[i - 1] - v : weight[i - 1] + v);
    }
    if (cursor.overrun) return kArchiveRefused;
    uint64_t dataStart = (at >> 3) + ((at & 7) ? 1 : 0);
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
