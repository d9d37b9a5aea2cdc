// Fuzz target: the reader of operation-log files over arbitrary bytes, once as the file itself and
// once as the plain content (gL, then the entries) of a file with sound blocks, so that the content
// check sees arbitrary counts, minutes, ticks and codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "state/op_log_files.h"
#include "state/settings.h"

namespace {

std::string cipherOf(const std::vector<uint8_t>& plain, KeyRole aes, KeyRole xorKey) {
    int length = 0;
    uint8_t* cipher = encodeBlock(plain.data(), (int)plain.size(), keyText(aes), keyText(xorKey), &length);
    std::string out = cipher ? std::string(reinterpret_cast<const char*>(cipher), (size_t)length) : "";
    std::free(cipher);
    return out;
}

// A file of the edition releases whose gL and table hold the bytes (zeros behind them).
std::string fileAround(const uint8_t* data, size_t size) {
    std::vector<uint8_t> header(sizeof(OpLogHeader), 0), log(sizeof(OpLogRecord) * kOpLogSize, 0);
    if (size) std::memcpy(header.data(), data, size < header.size() ? size : header.size());
    if (size > header.size()) {
        const size_t rest = size - header.size();
        std::memcpy(log.data(), data + header.size(), rest < log.size() ? rest : log.size());
    }
    const std::string h = cipherOf(header, kKeyGLAes, kKeyGLXor), l = cipherOf(log, kKeyOpAes, kKeyOpXor);
    FileHeader fh;
    std::memset(&fh, 0, sizeof fh);
    fh.tag = kTagOpLogFile;
    fh.length = (int32_t)h.size();
    BlockHeader block = {kTagOpLogBlock, (int32_t)l.size(), 0, 0};
    return "TD" + std::string(reinterpret_cast<const char*>(&fh), sizeof fh) + h +
           std::string(reinterpret_cast<const char*>(&block), sizeof block) + l;
}

void readOnce(const void* data, size_t size, const OpLogFileChoice& choice) {
    FILE* f = asFile(data, size);
    if (!f) return;
    const int result = readOpLogFile(f, choice);
    std::fclose(f);
    if (result > 0 || result < kOpLogBadCode) __builtin_trap();
    // A log that is taken holds only what a replay can feed.
    if (result == 0) {
        if (gL.XopCnt < 0 || gL.XopCnt > kOpLogMax) __builtin_trap();
        for (int i = 0; i < gL.XopCnt; ++i) {
            const OpLogRecord& e = replayLog[i];
            if (e.minute < 0 || e.minute > 1800 || e.tick < 0 || e.tick > 60 || e.op < 0 || e.op > 256)
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ready = 0;
    if (!ready) {
        resetKeySettings();
        ready = 1;
    }
    gC.logLevel = 0;
    OpLogFileChoice choice;
    chooseOpLogFile("01", &choice);
    readOnce(data, size, choice);
    const std::string built = fileAround(data, size);
    readOnce(built.data(), built.size(), choice);
    return 0;
}
