// The Huffman decoder of the asset archives: header, code tree, and a table of the next 11 bits.
#include "archive/huffman.h"

#include <cstring>

#include "archive/archive_format.h"

namespace {

constexpr int kSymbols = 256;
constexpr int kNodes = 511;
constexpr int kRoot = 510;
// The table maps the next kTableBits data bits to the node they lead to from the root and, when the
// code there is a short symbol's, to the symbol whose code follows it within the same bits.
constexpr int kTableBits = 12;

struct CodeTree {
    uint16_t child[2][kNodes];
};

struct TableEntry {
    uint16_t node;      // a symbol (below kSymbols) or the node reached after `bits` bits
    uint8_t bits;
    uint8_t second;     // with pairBits != 0: the symbol whose whole code follows within the bits
    uint8_t pairBits;   // bits of both codes, 0 when no second symbol fits
    uint8_t used;       // the bits the fast loop takes: pairBits, or bits when no pair fits
    uint8_t count;      // the symbols the fast loop writes: 2 with a pair, else 1
    uint8_t unused;
};

// Every symbol takes part, weight 0 included; ties go to the lowest node index, the first pick
// becomes the bit-0 child.
void buildTree(const uint16_t weight[kSymbols], CodeTree* tree) {
    uint64_t nodeWeight[kNodes];
    uint8_t hasParent[kNodes];
    std::memset(hasParent, 0, sizeof hasParent);
    for (int i = 0; i < kSymbols; ++i) nodeWeight[i] = weight[i];
    for (int made = kSymbols; made < kNodes; ++made) {
        int first = -1, second = -1;
        for (int i = 0; i < made; ++i) {
            if (hasParent[i]) continue;
            if (first < 0 || nodeWeight[i] < nodeWeight[first]) {
                second = first;
                first = i;
            } else if (second < 0 || nodeWeight[i] < nodeWeight[second]) {
                second = i;
            }
        }
        nodeWeight[made] = nodeWeight[first] + nodeWeight[second];
        tree->child[0][made] = (uint16_t)first;
        tree->child[1][made] = (uint16_t)second;
        hasParent[first] = 1;
        hasParent[second] = 1;
    }
}

// The node reached from the root after at most `limit` bits of v (least significant first), and the
// bits taken.
int walk(const CodeTree& tree, unsigned v, int limit, int* bits) {
    int node = kRoot;
    *bits = 0;
    while (node >= kSymbols && *bits < limit) {
        node = tree.child[(v >> *bits) & 1][node];
        ++*bits;
    }
    return node;
}

void buildTable(const CodeTree& tree, TableEntry table[1 << kTableBits]) {
    for (unsigned v = 0; v < (1u << kTableBits); ++v) {
        int bits = 0;
        int node = walk(tree, v, kTableBits, &bits);
        TableEntry e{(uint16_t)node, (uint8_t)bits, 0, 0, (uint8_t)bits, 1, 0};
        if (node < kSymbols && bits < kTableBits) {
            int more = 0;
            int second = walk(tree, v >> bits, kTableBits - bits, &more);
            if (second < kSymbols) {
                e.second = (uint8_t)second;
                e.pairBits = (uint8_t)(bits + more);
                e.used = e.pairBits;
                e.count = 2;
            }
        }
        table[v] = e;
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
    // eight bytes remain and a byte at a time after that; bits past the stream's end read as 0 and
    // are caught by the count of bits used.
    const uint8_t* next = data;
    uint64_t buffer = 0;
    unsigned held = 0;
    auto refill = [&]() {
        if (dataEnd - next >= 8) {
            uint64_t word;
            std::memcpy(&word, next, 8);
            buffer |= word << held;
            next += (63 - held) >> 3;
            held |= 56;
        } else {
            while (held <= 56 && next < dataEnd) {
                buffer |= (uint64_t)*next++ << held;
                held += 8;
            }
        }
    };
    auto bitsUsed = [&]() { return (uint64_t)(next - data) * 8 - held; };
    uint64_t out = 0;
    while (out < decoded) {
        // While eight bytes remain every pass refills without a branch and all the bits it looks at
        // are the stream's own; a pass writes one or two symbols, the second one overwritten by the
        // next pass when only one was decoded.
        while (out + 1 < decoded && dataEnd - next >= 8) {
            uint64_t word;
            std::memcpy(&word, next, 8);
            buffer |= word << held;
            next += (63 - held) >> 3;
            held |= 56;
            const TableEntry& entry = table[buffer & ((1u << kTableBits) - 1)];
            if (entry.node >= kSymbols) break;  // a long code: the careful step below walks it
            dst[out] = (uint8_t)entry.node;
            dst[out + 1] = entry.second;
            buffer >>= entry.used;
            held -= entry.used;
            out += entry.count;
        }
        if (out >= decoded) break;
        // One symbol the careful way: a code longer than the table, the last symbol, or the stream's
        // last bytes, where bits past the end must not be taken.
        if (held < kTableBits) refill();
        const TableEntry& entry = table[buffer & ((1u << kTableBits) - 1)];
        int node = entry.node;
        if (entry.bits > held) return kArchiveRefused;  // the code runs past the stream's end
        buffer >>= entry.bits;
        held -= entry.bits;
        while (node >= kSymbols) {
            if (held == 0) {
                refill();
                if (held == 0) return kArchiveRefused;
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
