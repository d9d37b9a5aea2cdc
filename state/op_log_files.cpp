// Writing, reading and checking operation-log files; taking an operation back out of the live log.
#include "state/op_log_files.h"

#include <cstdlib>
#include <cstring>

#include "kit/files.h"
#include "state/container.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/thumbnails.h"

OpLogRecord replayLog[kOpLogSize];
SlotFileList opLogFileList;
int32_t opLogListReady = 0;

namespace {

// The recorded clock and codes a replay can meet: minutes up to 30:00, ticks up to 60, codes up to 256.
constexpr int kLastMinute = 1800;
constexpr int kLastTick = 60;
constexpr int kLastCode = 256;

struct OpLogKeys {
    const char* xorKey;
    const char* aesKey;
};

// gL has a key pair per kind of build; the operation block one for every build.
OpLogKeys headerKeys() {
    if (userDataBuild) return {keyText(kKeyGLXorUser), keyText(kKeyGLAesUser)};
    return {keyText(kKeyGLXor), keyText(kKeyGLAes)};
}
OpLogKeys operationKeys() { return {keyText(kKeyOpXor), keyText(kKeyOpAes)}; }

// The content check: r is 0, or the last failing test of the last failing entry.
int checkContent(const OpLogHeader& header, const OpLogRecord* log) {
    if (header.XopCnt < 0 || header.XopCnt > kOpLogMax) return kOpLogBadCount;
    int r = 0;
    for (int i = 0; i < header.XopCnt; ++i) {
        const OpLogRecord& e = log[i];
        if (e.minute < 0 || e.minute > kLastMinute) r = kOpLogBadMinute;
        if (e.tick < 0 || e.tick > kLastTick) r = kOpLogBadTick;
        if (e.op < 0 || e.op > kLastCode) r = kOpLogBadCode;
    }
    return r;
}

}  // namespace

int chooseOpLogFile(const char* slot, OpLogFileChoice* out) {
    const int user = userDataBuild != 0;
    const char* prefix = user ? runPrefix : productCode;
    const char* mark = user ? "LU" : "LG";
    out->word = user ? "操作ログ(U)" : "操作ログ";
    out->fileTag = user ? kTagOpLogFileUser : kTagOpLogFile;
    const char* text = slot ? slot : "";
    int n = std::snprintf(out->fileName, sizeof out->fileName, "SaveData\\%s%s%s.bin", prefix, mark, text);
    int m = std::snprintf(out->thumbName, sizeof out->thumbName, "SaveData\\%s%s%s.bmp", prefix, mark, text);
    return n < (int)sizeof out->fileName && m < (int)sizeof out->thumbName ? 0 : -1;
}

namespace {

// The file of saveOpLog, as writeSaveData's: 0 written; -1 not written, the old file stays; 1 the new
// file stands under the name but its folder could not be synced (a failure all the same).
int writeOpLogFile(const OpLogFileChoice& choice) {
    DurableFile w;
    if (beginDurableFile(&w, choice.fileName) != 0) {
        putLog("%sファイル：%sが作成できません。", choice.word, choice.fileName);
        return -1;
    }
    const OpLogKeys hk = headerKeys();
    writeFileHead(&w, choice.fileTag, nullptr, 0, reinterpret_cast<const uint8_t*>(&gL), (int)sizeof gL, hk.aesKey,
                  hk.xorKey);
    const OpLogKeys ok = operationKeys();
    writeBlock(&w, kTagOpLogBlock, nullptr, 0, reinterpret_cast<const uint8_t*>(gD.opLog), (int)sizeof gD.opLog,
               ok.aesKey, ok.xorKey);
    writeEndBlock(&w);
    if (finishDurableFile(&w) != 0) {
        putLog("%sファイル：%sの書き込みに失敗しました。", choice.word, choice.fileName);
        return w.placed ? 1 : -1;
    }
    putDebugLog("%sファイル：%sを作成しました。", choice.word, choice.fileName);
    return 0;
}

}  // namespace

int saveOpLog(const char* slot) {
    OpLogFileChoice choice;
    if (chooseOpLogFile(slot, &choice) != 0) {
        putLog("%sファイル：%sが作成できません。", choice.word, choice.fileName);
        return -1;
    }
    const int written = writeOpLogFile(choice);
    // The thumbnail follows the log, as a save's follows the save.
    placeThumbnail(choice.thumbName, written >= 0);
    return written == 0 ? 0 : -1;
}

int readOpLogFile(FILE* f, const OpLogFileChoice& choice) {
    const char* word = choice.word;
    const char* name = choice.fileName;
    int got = 0;
    if (readMagic(f, &got) != 0) {
        putLog("%sファイル：%sが不正です(ID)。%d", word, name, got);
        return -1;
    }

    // The file header and gL's cipher text, which must hold exactly one gL.
    FileHeader header;
    int whole = readFileHeader(f, &header) == 0;
    uint8_t* data = nullptr;
    if (whole && header.tag == choice.fileTag && blockLengthWithin(header.length, kLargeBlockLimit))
        data = readBlockData(f, header.length);
    const OpLogKeys hk = headerKeys();
    int plainLength = 0;
    uint8_t* plain = data ? decodeBlock(data, header.length, hk.xorKey, hk.aesKey, &plainLength) : nullptr;
    std::free(data);
    if (!plain || plainLength != (int)sizeof gL) {
        std::free(plain);
        putLog("%sファイル：%sが不正です　1-(%d)。%d", word, name, header.tag, header.length);
        return -2;
    }
    std::memcpy(&gL, plain, sizeof gL);
    std::free(plain);
    putDebugLog("%sデータ gL(s)を回復しました : %d", word, plainLength);

    // The operation block, which must hold the whole table.
    BlockHeader block;
    whole = readBlockHeader(f, &block) == 0;
    data = nullptr;
    if (whole && block.tag == kTagOpLogBlock && blockLengthWithin(block.length, kSmallBlockLimit))
        data = readBlockData(f, block.length);
    const OpLogKeys ok = operationKeys();
    plain = data ? decodeBlock(data, block.length, ok.xorKey, ok.aesKey, &plainLength) : nullptr;
    std::free(data);
    if (!plain || plainLength != (int)sizeof replayLog) {
        std::free(plain);
        putLog("%sファイル：%sが不正です　2-(%d)。%d", word, name, block.tag, block.length);
        return -2;
    }
    std::memcpy(replayLog, plain, sizeof replayLog);
    std::free(plain);
    putDebugLog("gD.opLog(s)を回復しました : %d", plainLength);

    const int r = checkContent(gL, replayLog);
    if (r < 0) putLog("%sファイル：%sの内容が不正です　(%d)。", word, name, r);
    return r;
}

int loadOpLog(const char* slot) {
    OpLogFileChoice choice;
    FILE* f = chooseOpLogFile(slot, &choice) == 0 ? openFile(choice.fileName, "rb") : nullptr;
    if (!f) {
        putLog("%sファイル：%sがオープンできません。", choice.word, choice.fileName);
        return -1;
    }
    const int result = readOpLogFile(f, choice);
    std::fclose(f);
    return result;
}

void clearOpLogFileList() {
    for (int slot = 0; slot < kSlotListSize; ++slot) {
        std::memset(opLogFileList.title[slot], 0, sizeof opLogFileList.title[slot]);
        std::memset(&opLogFileList.info[slot], 0, sizeof opLogFileList.info[slot]);
        opLogFileList.thumb[slot] = -1;
    }
    opLogListReady = 0;
}

int listOpLogFiles() {
    const int user = userDataBuild != 0;
    const char* prefix = user ? runPrefix : productCode;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "SaveData\\%s%s??.bin", prefix, user ? "LU" : "LG");
    const SlotScan scan = {pattern, std::strlen(prefix) + 2, user ? kTagOpLogFileUser : kTagOpLogFile,
                           "操作ログファイル"};
    scanSlotFiles(scan, &opLogFileList);
    opLogListReady = 1;
    return 0;
}

void undoOpLog() {
    if (replayState != 0) return;
    int count = gD.opCount - 1;
    if (count < 0) count = 0;
    // A count beyond the table (a damaged save) is held at its last counted entry.
    if (count > kOpLogMax) count = kOpLogMax;
    gD.opCount = (int16_t)count;
    gD.opLog[count] = {0, 0, 0};
}

void resetOpLogFileState() {
    clearOpLogFileList();
    std::memset(replayLog, 0, sizeof replayLog);
}
