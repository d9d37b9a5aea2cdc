// Writing and reading save-type files, the split of the trains between their two train blocks, and
// the restoring of the second block.
#include "state/save_files.h"

#include <cstdlib>
#include <cstring>

#include "kit/files.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "state/bounds.h"
#include "state/build_profile.h"
#include "state/container.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/record_codes.h"
#include "state/record_checks.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/thumbnails.h"

SaveSimLinks saveSimLinks = {nullptr, nullptr};

namespace {

// The second train block of the last load, still enciphered, with its slot table.
uint8_t* heldTsB = nullptr;
int32_t heldTsBLength = 0;
int32_t heldTsBSlots[kSecondBlockSlots];

// [SECTION] keys and names

// [SECTION] the train split

// A train whose terminal location (viaExtra entry 23) is a platform that turns trains round outside
// the station. Below 0 the train has no such location.
int turnsRoundOutside(const TrainRecord& t) {
    const int at = t.viaExtra[23];
    return at >= 0 && inRange(at, kLocations, "折返番線") && gD.bansenKind[at] < -1;
}

enum SplitRule : int { kSplitEdition, kSplitDataGen, kSplitUserRuntime };

SplitRule activeSplitRule() {
    if (activeProfile().capFirstTrainList) return kSplitEdition;
    return dataGenBuild ? kSplitDataGen : kSplitUserRuntime;
}

// A train that must be saved as it stands: in play, or free but still holding a run number or a pair
// countdown, or (before it appears) one the rule keeps with the running ones.
int isRunning(const TrainRecord& t, SplitRule rule) {
    if (t.state > kTrainNotAppeared) return 1;
    if (t.state < kTrainNotAppeared) return t.runNoCountdown > 0 || t.pairCountdown > 0;
    return rule == kSplitEdition ? turnsRoundOutside(t) : t.activateMinute > 19000;
}

struct Splitter {
    TrainSplit* out;
    void toSecond(int train) { out->second[out->secondCount++] = train; }
    // The first block takes at most 120 records (its slot table); behind that the second takes them.
    // pass 1: the running trains, 2: those not yet appeared (each names itself when it fills the block).
    void toFirst(int train, int pass) {
        if (out->firstCount >= kFirstBlockSlots) {
            toSecond(train);
            return;
        }
        out->first[out->firstCount++] = train;
        if (out->firstCount < kFirstBlockSlots) return;
        if (pass == 1)
            putLog("【保守用】tsAオーバーフロー（１：稼働済）%d", dataVersion);
        else
            putLog("【保守用】tsAオーバーフロー（２：未稼働）%d", dataVersion);
    }
};

}  // namespace

void splitTrains(TrainSplit* out) {
    for (int32_t& s : out->first) s = -1;
    for (int32_t& s : out->second) s = -1;
    out->firstCount = 0;
    out->secondCount = 0;
    Splitter split{out};
    const SplitRule rule = activeSplitRule();
    const int count = trainsInUse();
    const int clock = gD.clockMinute;

    // Pass 1: the running trains; those activated again more than a day ahead (held departures
    // excepted) go into the second block.
    for (int i = 0; i < count; ++i) {
        const TrainRecord& t = trainTable[i];
        if (!isRunning(t, rule)) continue;
        int later = t.activateMinute > clock + 1440 && t.activateMinute < kHeldMinute && t.state != kTrainFinished && t.state >= kTrainNotAppeared;
        if (later)
            split.toSecond(i);
        else
            split.toFirst(i, 1);
    }

    // Pass 2: the trains that have not appeared yet.
    int perEntrance[kLocations] = {};
    for (int i = 0; i < count; ++i) {
        const TrainRecord& t = trainTable[i];
        if (t.state != kTrainNotAppeared || isRunning(t, rule)) continue;
        int first;
        if (rule == kSplitDataGen) {
            // Before 05:30 the first block takes what appears before 08:00, later the next 100 minutes.
            int window = clock < 330 ? 480 - clock : 100;
            first = !(t.activateMinute > clock + window || out->firstCount >= 90);
        } else {
            // The first 20 of each entrance, and every train made from another one. A train whose
            // entrance lies outside the locations counts for none.
            const int entrance = inRange(t.entrance, kLocations, "入線") ? t.entrance : -1;
            if (entrance >= 0) ++perEntrance[entrance];
            first = t.originNumber > 0 || (entrance >= 0 && perEntrance[entrance] <= 20);
        }
        if (first)
            split.toFirst(i, 2);
        else
            split.toSecond(i);
    }
}

// [SECTION] names and keys

SaveBlockKeys saveBlockKeys(SaveBlock block) {
    const int user = userDataBuild != 0;
    switch (block) {
        case kSaveBlockTsA:
            return user ? SaveBlockKeys{keyText(kKeyTsAXorUser), keyText(kKeyTsAAesUser)}
                        : SaveBlockKeys{keyText(kKeyTsAXor), keyText(kKeyTsAAes)};
        case kSaveBlockTsB: {
            // AES under 16 characters of the installation text: from its fifth character in the
            // editions, from its ninth in the user-data builds (the text has at least 32).
            const char* installation = keyText(kKeyInstallation);
            return user ? SaveBlockKeys{keyText(kKeyTsBXorUser), installation + 8}
                        : SaveBlockKeys{keyText(kKeyTsBXor), installation + 4};
        }
        case kSaveBlockGD:
            return user ? SaveBlockKeys{keyText(kKeySaveGDXorUser), keyText(kKeySaveGDAesUser)}
                        : SaveBlockKeys{keyText(kKeySaveGDXor), keyText(kKeySaveGDAes)};
        default:
            return {keyText(kKeyGCXor), keyText(kKeyGCAes)};
    }
}

int chooseSaveFile(const char* name, SaveFileChoice* out) {
    std::memset(out, 0, sizeof *out);
    if (!name) name = "";
    const int user = userDataBuild != 0;
    const size_t length = std::strlen(name);
    int n;
    if (name[0] == 'U' && length >= 2) {
        out->kind = kSaveUserGame;
        out->word = "ユーザゲーム";
        n = std::snprintf(out->fileName, sizeof out->fileName, "user\\%s%s.bin", runPrefix, name);
    } else if (name[0] == 'X' && length >= 2) {
        out->kind = kSaveSnapshot;
        out->word = "初期設定";
        n = std::snprintf(out->fileName, sizeof out->fileName, "%se%s.bin", productCode, name);
    } else {
        out->kind = kSaveSlot;
        out->word = user ? "セーブ(U)" : "セーブ";
        const char* prefix = user ? runPrefix : productCode;
        const char* mark = user ? "sU" : "sv";
        n = std::snprintf(out->fileName, sizeof out->fileName, "SaveData\\%s%s%s.bin", prefix, mark, name);
        int m = std::snprintf(out->thumbName, sizeof out->thumbName, "SaveData\\%s%s%s.bmp", prefix, mark, name);
        if (m < 0 || m >= (int)sizeof out->thumbName) n = -1;
    }
    out->fileTag = out->kind == kSaveSlot ? (user ? 96 : 36) : (user ? 97 : 136);
    out->tsBTag = user ? 41 : 104;
    out->gDTag = user ? 45 : 106;
    out->hasGC = out->kind == kSaveSlot;
    // A cut name would be another file: refuse it instead.
    return n >= 0 && n < (int)sizeof out->fileName ? 0 : -1;
}

// [SECTION] writing

namespace {

// The file of writeSaveData: 0 written; -1 refused or failed, the old file stays (and no temporary
// file of an earlier, unfinished write of it); 1 the new file stands under the name but its folder
// could not be synced, which is reported as a failure all the same.
int writeSaveFile(const SaveFileChoice& c) {
    static TrainSplit split;
    splitTrains(&split);
    // The reader refuses a second block past its length limit: such a save could never be loaded.
    if (split.secondCount > kBlockRecordLimit) {
        putLog("%sファイル：%s が作成できません。tsBの列車が多すぎます : %d", c.word, c.fileName, split.secondCount);
        removeDurableLeftover(c.fileName);
        return -1;
    }
    const size_t recordSize = sizeof(TrainRecord);
    uint8_t* first = static_cast<uint8_t*>(std::malloc(recordSize * kFirstBlockSlots));
    uint8_t* second = static_cast<uint8_t*>(std::malloc(recordSize * (size_t)(split.secondCount + 1)));
    if (!first || !second) {
        std::free(first);
        std::free(second);
        putLog("%sファイル：%s が作成できません。", c.word, c.fileName);
        removeDurableLeftover(c.fileName);
        return -1;
    }
    for (int k = 0; k < split.firstCount; ++k)
        std::memcpy(first + recordSize * (size_t)k, &trainTable[split.first[k]], recordSize);
    for (int k = 0; k < split.secondCount; ++k)
        std::memcpy(second + recordSize * (size_t)k, &trainTable[split.second[k]], recordSize);

    DurableFile w;
    if (beginDurableFile(&w, c.fileName) != 0) {
        std::free(first);
        std::free(second);
        putLog("%sファイル：%s が作成できません。", c.word, c.fileName);
        return -1;
    }
    const SaveBlockKeys a = saveBlockKeys(kSaveBlockTsA), b = saveBlockKeys(kSaveBlockTsB),
                        g = saveBlockKeys(kSaveBlockGD);
    writeFileHead(&w, c.fileTag, split.first, kFirstBlockSlots, first, split.firstCount * (int)recordSize, a.aesKey,
                  a.xorKey);
    writeBlock(&w, c.tsBTag, split.second, kSecondBlockSlots, second, split.secondCount * (int)recordSize, b.aesKey,
               b.xorKey);
    writeBlock(&w, c.gDTag, nullptr, 0, reinterpret_cast<const uint8_t*>(&gD), (int)sizeof gD, g.aesKey, g.xorKey);
    if (c.hasGC) writeGCBlock(&w);
    writeEndBlock(&w);
    std::free(first);
    std::free(second);
    if (finishDurableFile(&w) != 0) {
        putLog("%sファイル：%sの書き込みに失敗しました。", c.word, c.fileName);
        return w.placed ? 1 : -1;
    }
    putDebugLog("%sファイル：%sを作成しました。", c.word, c.fileName);
    return 0;
}

}  // namespace

int writeSaveData(const char* name) {
    if (replayState != 0) {
        putLog("セーブ処理を通過しました。");
        return -1;
    }
    SaveFileChoice c;
    if (chooseSaveFile(name, &c) != 0) {
        putLog("%sファイル：%s が作成できません。", c.word, name ? name : "");
        return -1;
    }
    if (saveSimLinks.runNumbersHeld && saveSimLinks.runNumbersHeld()) gD.hdr[kHdrRunNumbersSaved] = 1;
    const int written = writeSaveFile(c);
    // The thumbnail follows the save: replaced only once the new save stands under its name, so a
    // save that failed keeps the old one with its own picture.
    if (c.kind == kSaveSlot) placeThumbnail(c.thumbName, written >= 0);
    return written == 0 ? 0 : -1;
}

// [SECTION] reading

namespace {

// Copies whole plain records to the train slots their table names; a slot outside the table has no
// place and its record is skipped. At most slotCount records. The number placed.
int placeRecords(const uint8_t* plain, int records, const int32_t* slots, int slotCount) {
    int placed = 0;
    for (int k = 0; k < records && k < slotCount; ++k) {
        const int32_t slot = slots[k];
        if (!validTrain(slot)) continue;
        std::memcpy(&trainTable[slot], plain + sizeof(TrainRecord) * (size_t)k, sizeof(TrainRecord));
        ++placed;
    }
    return placed;
}

int refuseBlock(const SaveFileChoice& c, int block, int tag, int length) {
    putLog("%sファイル：%sが不正です　%d-(%d)。%d", c.word, c.fileName, block, tag, length);
    return -2;
}

// The old data wrote a train ending here as "霧岬≪止≫": the station's name, then "止" as its fourth
// character.
int isOldTerminatingForm(const char (&field)[36]) {
    char copy[37];
    const char* text = recordText(field, copy);
    const char* station = "霧岬";
    const size_t stationLength = std::strlen(station);
    if (std::strncmp(text, station, stationLength) != 0) return 0;
    size_t at = 0;
    for (int c = 0; c < 3; ++c) {
        if (text[at] == '\0') return 0;
        at += isCp932Lead((unsigned char)text[at]) && text[at + 1] ? 2 : 1;
    }
    const char* stop = "止";
    return std::strncmp(text + at, stop, std::strlen(stop)) == 0;
}

}  // namespace

void dropHeldTsB() {
    std::free(heldTsB);
    heldTsB = nullptr;
    heldTsBLength = 0;
}

int readSaveFile(FILE* f, const SaveFileChoice& c) {
    dropHeldTsB();
    int got = 0;
    if (readMagic(f, &got) != 0) {
        putLog("%sファイル：%sが不正です(ID)。%d", c.word, c.fileName, got);
        return -1;
    }

    // File header and tsA: the first train block. Nothing in the table changes unless it deciphers.
    FileHeader header;
    int whole = readFileHeader(f, &header) == 0;
    if (!whole || header.tag != c.fileTag || !blockLengthWithin(header.length, kLargeBlockLimit))
        return refuseBlock(c, 1, header.tag, header.length);
    static int32_t slots[kFirstBlockSlots];
    uint8_t* data = readSlotTable(f, slots, kFirstBlockSlots) == 0 ? readBlockData(f, header.length) : nullptr;
    const SaveBlockKeys a = saveBlockKeys(kSaveBlockTsA);
    int plainLength = 0;
    uint8_t* plain = data ? decodeBlock(data, header.length, a.xorKey, a.aesKey, &plainLength) : nullptr;
    std::free(data);
    if (!plain) return refuseBlock(c, 1, header.tag, header.length);
    const int records = plainLength / (int)sizeof(TrainRecord);
    // Every train the file does not hold is free after the load, those above trainCount too.
    for (TrainRecord& t : trainTable) t.state = kTrainFree;
    // The slot table has 120 entries: records behind them have no train to go to.
    placeRecords(plain, records, slots, kFirstBlockSlots);
    if (records > kFirstBlockSlots)
        putLog("【保守用】tsAオーバーフロー（%d）《2.51c saveData》", records - kFirstBlockSlots);
    std::free(plain);
    putDebugLog("%sデータ tsAを回復しました : %d", c.word, records);

    // tsB: held, still enciphered, for restoreTsB. A refusal here still frees the damaged records
    // of tsA, so that no state outside its range stays in the table.
    BlockHeader block;
    whole = readBlockHeader(f, &block) == 0;
    data = nullptr;
    if (whole && block.tag == c.tsBTag && blockLengthWithin(block.length, kLargeBlockLimit) &&
        readSlotTable(f, heldTsBSlots, kSecondBlockSlots) == 0)
        data = readBlockData(f, block.length);
    if (!data) {
        freeDamagedTrains(kTrainTableSize, nullptr, nullptr);
        return refuseBlock(c, 2, block.tag, block.length);
    }
    heldTsB = data;
    heldTsBLength = block.length;
    putDebugLog("%sデータ tsBを入力しました(S) : %d", c.word, block.length);

    int changed = freeDamagedTrains(kTrainTableSize, nullptr, nullptr);
    putDebugLog("%sデータ 異常データチェック : %d", c.word, changed);

    // gD: only a block that fits the record and whose counts its tables hold.
    data = readExpectedBlock(f, c.gDTag, kSmallBlockLimit, &block);
    const SaveBlockKeys g = saveBlockKeys(kSaveBlockGD);
    plain = data ? decodeBlock(data, block.length, g.xorKey, g.aesKey, &plainLength) : nullptr;
    std::free(data);
    const char* field = "";
    int value = 0;
    int applied = plain ? applyGameDataImage(plain, plainLength, -1, &field, &value) : -1;
    std::free(plain);
    if (applied == -2) {
        putLog("%sファイル：%sが不正です　3-(%s)。%d", c.word, c.fileName, field, value);
        return -2;
    }
    if (applied != 0) return refuseBlock(c, 3, block.tag, block.length);
    putDebugLog("%sデータ gD(s)を回復しました : %d", c.word, plainLength);

    if (c.hasGC) {
        data = readExpectedBlock(f, kTagGC, kSmallBlockLimit, &block);
        plain = data ? decodeBlock(data, block.length, saveBlockKeys(kSaveBlockGC).xorKey, saveBlockKeys(kSaveBlockGC).aesKey,
                                  &plainLength) : nullptr;
        std::free(data);
        if (!plain || plainLength > (int)sizeof(GameConfig)) {
            std::free(plain);
            return refuseBlock(c, 4, block.tag, block.length);
        }
        std::memcpy(&gC, plain, (size_t)plainLength);
        std::free(plain);
        putDebugLog("gC(s)を回復しました : %d", plainLength);
    }
    return 0;
}

int loadSaveData(const char* name) {
    SaveFileChoice c;
    if (chooseSaveFile(name, &c) != 0) {
        putLog("%sファイル：%sがオープンできません。", c.word, name ? name : "");
        return -1;
    }
    FILE* f = openFile(c.fileName, "rb");
    if (!f) {
        dropHeldTsB();
        putLog("%sファイル：%sがオープンできません。", c.word, c.fileName);
        return -1;
    }
    int result = readSaveFile(f, c);
    std::fclose(f);
    if (result != 0) {
        dropHeldTsB();
        return result;
    }
    const int32_t length = heldTsBLength;
    // A second block that does not restore would lose its trains: the load fails instead.
    if (restoreTsB() == -2) return refuseBlock(c, 2, c.tsBTag, length);
    return 0;
}

int restoreTsB() {
    if (initTdBLength() == 0 || !heldTsB) {
        putDebugLog("初期設定ファイル(tsB)の回復がスキップされました : -2");
        dropHeldTsB();
        return -1;
    }
    int lock = openNamedLock("VU1980TrainDB");
    waitNamedLock(lock);
    const SaveBlockKeys b = saveBlockKeys(kSaveBlockTsB);
    int plainLength = 0;
    uint8_t* plain = decodeBlock(heldTsB, heldTsBLength, b.xorKey, b.aesKey, &plainLength);
    const int32_t length = heldTsBLength;
    dropHeldTsB();
    if (!plain) {
        releaseNamedLock(lock);
        closeNamedLock(lock);
        putLog("初期設定ファイル(tsB)を復号できません : %d", length);
        return -2;
    }
    const int records = plainLength / (int)sizeof(TrainRecord);
    placeRecords(plain, records, heldTsBSlots, kSecondBlockSlots);
    std::free(plain);
    putDebugLog("初期設定ファイル(tsB)を回復しました : %d", records);

    freeDamagedTrains(kTrainTableSize, nullptr, nullptr);
    freeTrainsNotRun();
    const int count = trainsInUse();
    int converted = 0;
    for (int i = 0; i < count; ++i) {
        TrainRecord& t = trainTable[i];
        if (!isOldTerminatingForm(t.inDestination)) continue;
        std::memset(t.inDestination, 0, sizeof t.inDestination);
        setText(t.inDestination, "当駅止まり");
        ++converted;
    }
    releaseNamedLock(lock);
    closeNamedLock(lock);
    if (converted > 0)
        putLog("旧形式のデータを %d / %d 件 正常に変換しました。(%d)", converted, (int)gD.trainCount,
               (int)gD.hdr[kHdrLoadedVersion]);
    if (saveSimLinks.rebuildPairTable) saveSimLinks.rebuildPairTable();
    return 0;
}

void resetSaveFileState() {
    dropHeldTsB();
    saveSimLinks = {nullptr, nullptr};
}
