// The Huffman decoder of the asset archives: header, code tree, and a table of the next 11 bits.
#include "archive/huffman.h"

#include <cstring>

#include "archive/archive_format.h"

namespace {

constexpr int kSymbols = 256;
constexpr int kNodes = 511;
constexpr int kRoot = 510;
// The table maps the next kTableBits data bits to the node they lead to from the root.
constexpr int kTableBits = 11;

struct CodeTree {
    uint16_t child[2][kNodes];
};

struct TableEntry {
    uint16_t node;
    uint8_t bits;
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

void buildTable(const CodeTree& tree, TableEntry table[1 << kTableBits]) {
    for (int v = 0; v < (1 << kTableBits); ++v) {
        int node = kRoot;
        int bits = 0;
        while (node >= kSymbols && bits < kTableBits) {
            node = tree.child[(v >> bits) & 1][node];
            ++bits;
        }
        table[v] = TableEntry{(uint16_t)node, (uint8_t)bits};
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
    const uint64_t totalBits = dataBytes * 8;
    uint64_t pos = 0;
    for (uint64_t out = 0; out < decoded; ++out) {
        // The next kTableBits bits, least significant first; bytes past the end read as 0 and are
        // caught by the bit count below.
        uint64_t at = pos >> 3;
        uint32_t window = 0;
        for (int k = 0; k < 3; ++k) {
            if (at + k < dataBytes) window |= (uint32_t)data[at + k] << (8 * k);
        }
        const TableEntry& entry = table[(window >> (pos & 7)) & ((1u << kTableBits) - 1)];
        int node = entry.node;
        pos += entry.bits;
        while (node >= kSymbols) {
            if (pos >= totalBits) return kArchiveRefused;
            node = tree.child[(data[pos >> 3] >> (pos & 7)) & 1u][node];
            ++pos;
        }
        if (pos > totalBits) return kArchiveRefused;
        dst[out] = (uint8_t)node;
    }
    return (int64_t)decoded;
}
