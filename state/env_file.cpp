// Reading and writing the environment file.
#include "state/env_file.h"

#include <cstdlib>
#include <cstring>

#include "kit/files.h"
#include "state/build_profile.h"
#include "state/container.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

// The name lives in one static buffer, so every call returns the same pointer and rewrites it. The
// 64 bytes hold a code of up to 58 characters plus "z.bin" and the terminator; a longer code is
// cut by snprintf.
const char* envFileName() {
    static char name[64];
    std::snprintf(name, sizeof name, "%sz.bin", baseProductCode);
    return name;
}

int readEnvFile(FILE* f, const char* name) {
    int got = 0;
    if (readMagic(f, &got) != 0) {
        putLog("環境ファイル：%sが不正なので、初期値で起動します(ID)。%d", name, got);
        return -1;
    }
    BlockHeader header;
    // whole is 1 only when all 16 header bytes arrived. After a short read the rest of the header
    // is zero, so the tag and length in the log at the refusal below are always defined.
    int whole = readBlockHeader(f, &header) == 0;
    uint8_t* data = nullptr;
    // Data is read only for a tag-107 header whose length lies in 1..256000. Any other header
    // leaves data null and leads to the -2 refusal.
    if (whole && header.tag == kTagGC && blockLengthWithin(header.length, kSmallBlockLimit))
        data = readBlockData(f, header.length);
    if (!data) {
        putLog("環境ファイル：%sが不正なので、初期値で起動します　1-(%d)。%d", name, header.tag, header.length);
        return -2;
    }
    int plainLength = 0;
    // decodeBlock takes the XOR key before the AES key. writeGCBlock hands writeBlock the same two
    // keys in the opposite order, AES first, so both sides use one pair.
    uint8_t* plain = decodeBlock(data, header.length, keyText(kKeyGCXor), keyText(kKeyGCAes), &plainLength);
    std::free(data);
    if (!plain) {
        putLog("環境設定 gC(z)を復号できないので、初期値で起動します : %d", header.length);
        return -2;
    }
    // Only a plain text of exactly sizeof(GameConfig) bytes is copied. Any other length logs and
    // leaves gC as it was, yet the function still returns 0.
    if (plainLength == (int)sizeof(GameConfig)) {
        std::memcpy(&gC, plain, sizeof(GameConfig));
        putDebugLog("環境設定 gC(z)を回復しました : %d", (int)sizeof(GameConfig));
    } else {
        putLog("環境設定 gC(z)が不正なので、初期値で起動します : %d - %d", (int)sizeof(GameConfig), plainLength);
    }
    std::free(plain);
    return 0;
}

int loadEnvFile() {
    const char* name = envFileName();
    FILE* f = openFile(name, "rb");
    if (!f) {
        putLog("環境ファイル：%sがないので、初期値で起動します。", name);
        return -1;
    }
    // readEnvFile never closes the file, so it is closed here on every one of its results.
    int result = readEnvFile(f, name);
    std::fclose(f);
    return result;
}

int writeGCBlock(DurableFile* w) {
    // From 2025 the rules may force the score hidden; the files keep the player's own choice.
    int keepChoice = activeProfile().scoreDisplaySwitch && timetableYear >= 2025;
    // The shown value is saved, the kept choice is written, then the saved value is put back. The
    // restore runs whatever writeBlock returns, so gC in memory is never left altered.
    int16_t shown = gC.hideScore;
    if (keepChoice) gC.hideScore = (int16_t)hideScoreKept;
    int result = writeBlock(w, kTagGC, nullptr, 0, reinterpret_cast<const uint8_t*>(&gC), (int)sizeof gC,
                            keyText(kKeyGCAes), keyText(kKeyGCXor));
    if (keepChoice) gC.hideScore = shown;
    return result;
}

int saveEnvFile() {
    const char* name = envFileName();
    DurableFile w;
    if (beginDurableFile(&w, name) != 0) {
        putLog("環境ファイル：%sが作成できません。", name);
        return -1;
    }
    // The three results are not checked here. Each helper marks the durable file failed on a
    // failed write, so finishDurableFile's result covers them all, and the old file is kept on any
    // failure.
    writeMagic(&w);
    writeGCBlock(&w);
    writeEndBlock(&w);
    if (finishDurableFile(&w) != 0) {
        putLog("環境ファイル：%sの書き込みに失敗しました。", name);
        return -1;
    }
    putDebugLog("環境ファイル：%sを作成しました。", name);
    return 0;
}
