// Reading the initial-settings file and appending its second train block.
#include "state/init_file.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kit/files.h"
#include "kit/win32.h"
#include "state/cipher.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/record_checks.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

uint8_t* keptTdB = nullptr;
int32_t keptTdBLength = 0;

void refuse(char* message, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void refuse(char* message, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, size, format, args);
    va_end(args);
}

// The three layers of a block; null when it does not decipher.
uint8_t* decodeInitBlock(const uint8_t* cipher, int length, int32_t tag, int* plainLength) {
    InitBlockKeys keys = initBlockKeys(tag);
    uint8_t* plain = decodeBlock(cipher, length, keys.firstXor, keys.aes, plainLength);
    if (plain) scrambleData(keys.secondXor, plain, *plainLength);
    return plain;
}

}  // namespace

InitBlockKeys initBlockKeys(int32_t tag) {
    switch (tag) {
        case kTagTdA:
            return {keyText(kKeyInitXor), keyText(kKeyTdAAes), keyText(kKeyTdAXor)};
        case kTagTdB:
            // The XOR layer uses the installation text's first 32 characters, AES its first 16.
            return {keyText(kKeyInstallation), keyText(kKeyInstallation), keyText(kKeyTdBXor)};
        default:
            return {nullptr, keyText(kKeyInitGDAes), keyText(kKeyInitXor)};
    }
}

int32_t initTdBLength() { return keptTdBLength; }

void dropInitTdB() {
    std::free(keptTdB);
    keptTdB = nullptr;
    keptTdBLength = 0;
}

int readInitFile(FILE* f, char* message, size_t messageSize) {
    dropInitTdB();
    int got = 0;
    if (readMagic(f, &got) != 0) {
        refuse(message, messageSize, "必須ファイル：%sb.binが不正です(ID)。%d", productCode, got);
        return -1;
    }

    // tdA: the first train records, from record 0 on.
    BlockHeader header;
    uint8_t* data = readExpectedBlock(f, kTagTdA, kLargeBlockLimit, &header);
    int plainLength = 0;
    uint8_t* plain = data ? decodeInitBlock(data, header.length, kTagTdA, &plainLength) : nullptr;
    std::free(data);
    int n = plainLength / (int)sizeof(TrainRecord);
    if (!plain || n > kMaxTrainCount) {
        std::free(plain);
        refuse(message, messageSize, "必須ファイル：%sb.binが不正です　1-(%d)。%d", productCode, header.tag,
               header.length);
        return -1;
    }
    std::memcpy(trainTable, plain, (size_t)n * sizeof(TrainRecord));
    std::free(plain);
    putDebugLog("初期設定ファイル(tdA)の入力が正常終了しました : %d", n);

    // tdB: kept enciphered until restoreTdB.
    data = readExpectedBlock(f, kTagTdB, kLargeBlockLimit, &header);
    if (!data) {
        refuse(message, messageSize, "必須ファイル：%sb.binが不正です　2-(%d)。%d", productCode, header.tag,
               header.length);
        return -1;
    }
    keptTdB = data;
    keptTdBLength = header.length;
    putDebugLog("初期設定ファイル(tdB)を入力しました : %d", keptTdBLength);

    // gD: over the record from its start; never past its end, and only with counts its tables hold.
    data = readExpectedBlock(f, kTagInitGD, kSmallBlockLimit, &header);
    plain = data ? decodeInitBlock(data, header.length, kTagInitGD, &plainLength) : nullptr;
    std::free(data);
    // The gD block carries a trainCount of its own; the records of tdA decide.
    const char* field = "";
    int value = 0;
    int applied = plain ? applyGameDataImage(plain, plainLength, n, &field, &value) : -1;
    std::free(plain);
    if (applied != 0) {
        dropInitTdB();
        if (applied == -2)
            refuse(message, messageSize, "必須ファイル：%sb.binが不正です　3-(%s)。%d", productCode, field, value);
        else
            refuse(message, messageSize, "必須ファイル：%sb.binが不正です　3-(%d)。%d", productCode, header.tag,
                   header.length);
        return -1;
    }
    putDebugLog("初期設定ファイル(gD)の入力が正常終了しました : %d", plainLength);
    return 0;
}

int loadInitFile() {
    char name[64];
    std::snprintf(name, sizeof name, "%sb.bin", productCode);
    char message[512];
    int result = -1;
    FILE* f = openFile(name, "rb");
    if (!f) {
        dropInitTdB();
        std::snprintf(message, sizeof message, "必須ファイル：%sb.binがオープンできません。", productCode);
    } else {
        result = readInitFile(f, message, sizeof message);
        std::fclose(f);
    }
    if (result != 0) {
        putLog("%s", message);
        showErrorMessageBox(message, windowCaption);
        return -1;
    }
    return 0;
}

int restoreTdB() {
    if (keptTdBLength == 0 || !keptTdB) {
        putDebugLog("初期設定ファイル(tdB)の入力がスキップされました : -2");
        return -1;
    }
    int lock = openNamedLock("VU1980TrainDB");
    waitNamedLock(lock);
    int plainLength = 0;
    uint8_t* plain = decodeInitBlock(keptTdB, keptTdBLength, kTagTdB, &plainLength);
    // The kept text is used once; its length stays to tell that the file had the block.
    std::free(keptTdB);
    keptTdB = nullptr;
    int start = gD.trainCount;
    int n = plainLength / (int)sizeof(TrainRecord);
    int refused = 0;
    if (!plain) {
        putLog("初期設定ファイル(tdB)を復号できません : %d", keptTdBLength);
        refused = 1;
        n = 0;
    } else if (start < 0 || start + n > kMaxTrainCount) {
        // The record behind the last train is the template of every created train: keep it.
        putLog("初期設定ファイル(tdB)の列車が多すぎます : %d + %d > %d", start, n, kMaxTrainCount);
        refused = 1;
        n = 0;
    } else {
        std::memcpy(&trainTable[start], plain, (size_t)n * sizeof(TrainRecord));
        gD.trainCount = (int16_t)(start + n);
    }
    std::free(plain);
    releaseNamedLock(lock);
    closeNamedLock(lock);

    // A record with a state outside -1..256 is damaged, in either block: it is freed; and the block
    // that brought damaged data in is refused as a whole.
    int firstBad = -1, badState = 0;
    if (freeDamagedTrains(gD.trainCount, &firstBad, &badState) > 0) {
        putDebugLog("初期設定ファイル(tdB)に異常を検出しました : %d-%d-%d", n, firstBad, badState);
        for (int i = start; i < start + n; ++i) freeTrainRecord(trainTable[i]);
        return -1;
    }
    if (refused) return -1;

    freeTrainsNotRun();
    putDebugLog("初期設定ファイル(tdB)の入力が正常終了しました : %d", n);
    for (int i = 0; i < gD.trainCount; ++i)
        if (trainTable[i].category == 9) trainTable[i].state = kTrainFree;
    return 0;
}
