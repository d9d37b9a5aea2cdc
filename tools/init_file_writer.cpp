// VdInitWriter: writes an initial-settings file from a raw gD record and a raw train table, with the
// program's keys (the settings file keys.cnf of the current folder applies, as in the program).
//
//   VdInitWriter OUTPUT [WORLD|- [TRAINS [FIRST]]]
//
// WORLD is a gD record of 181,328 bytes ("-" or none: an empty world); TRAINS holds whole train
// records of 1,144 bytes, at most 1,023; the first FIRST of them (all, up to 895, when not given) go
// into the first train block and the rest into the second. When no record is left for the second
// block it holds one free record: a save's or a snapshot's second train block (its trains past the
// first 120) is restored only after an initial-settings file whose second block is not empty.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/game_data.h"
#include "state/keys.h"
#include "state/record_checks.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"

namespace {

// The largest number of records one train block carries (its enciphered length is at most 1,024,000).
constexpr int kBlockRecords = 895;

GameData world;
// One more than the table holds, for the free record of an otherwise empty second block.
TrainRecord trains[kMaxTrainCount + 1];

int readWhole(const char* path, std::string* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
    int failed = std::ferror(f);
    std::fclose(f);
    return failed ? -1 : 0;
}

int fail(const char* what, const char* path) {
    std::fprintf(stderr, "VdInitWriter: %s: %s\n", what, path);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: VdInitWriter OUTPUT [WORLD|- [TRAINS [FIRST]]]\n");
        return 2;
    }
    loadKeySettings();
    makeEmptyWorld(&world);
    if (argc >= 3 && std::strcmp(argv[2], "-") != 0) {
        std::string bytes;
        if (readWhole(argv[2], &bytes) != 0) return fail("cannot read the world record", argv[2]);
        if (bytes.size() != sizeof world) return fail("the world record is not 181328 bytes", argv[2]);
        std::memcpy(&world, bytes.data(), sizeof world);
    }
    int count = 0;
    if (argc >= 4) {
        std::string bytes;
        if (readWhole(argv[3], &bytes) != 0) return fail("cannot read the train records", argv[3]);
        if (bytes.size() % sizeof(TrainRecord) != 0) return fail("not whole train records of 1144 bytes", argv[3]);
        if (bytes.size() / sizeof(TrainRecord) > (size_t)kMaxTrainCount)
            return fail("more than 1023 train records", argv[3]);
        count = (int)(bytes.size() / sizeof(TrainRecord));
        std::memcpy(trains, bytes.data(), bytes.size());
    }
    int first = count < kBlockRecords ? count : kBlockRecords;
    if (argc >= 5) {
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(argv[4], &end, 10);
        if (errno || !end || *end || value < 0 || value > count) return fail("FIRST must lie in 0..the records", argv[4]);
        first = (int)value;
    }
    if (first > kBlockRecords || count - first > kBlockRecords)
        return fail("a train block holds at most 895 records", argv[1]);
    int second = count - first;
    if (second == 0) {
        // A free record as a fresh train table holds it.
        clearTrainTable();
        trains[count] = trainTable[0];
        freeTrainRecord(trains[count]);
        second = 1;
    }
    if (writeInitFile(argv[1], trains, first, trains + first, second, world) != 0)
        return fail("cannot write", argv[1]);
    return 0;
}
