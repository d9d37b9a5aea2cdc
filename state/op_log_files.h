// Operation-log files: the live operation log of a game with the options it started under (gL), so
// that the game can be replayed exactly; the list of them for the menus; and taking the last
// operation back out of the live log.
//
// Layout: "TD"; the 144-byte file header (tag 108, 98 in the user-data builds; the length of gL's
// cipher text; clockMinute; runFlg; gameDescription); gL's cipher text (36 plain bytes); block 109
// with the cipher text of the whole opLog table (4,096 entries of 6 bytes, the first XopCnt of them
// meaningful); the end block. A thumbnail ".bmp" of the same name lies beside the file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/game_data.h"
#include "state/save_list.h"

constexpr int32_t kTagOpLogFile = 108;
constexpr int32_t kTagOpLogFileUser = 98;
constexpr int32_t kTagOpLogBlock = 109;

// Results of loadOpLog beyond the container's -1 and -2: the content refused.
constexpr int kOpLogBadCount = -3;   // XopCnt outside 0..4095
constexpr int kOpLogBadMinute = -4;  // an entry's minute outside 0..1800
constexpr int kOpLogBadTick = -5;    // an entry's tick outside 0..60
constexpr int kOpLogBadCode = -6;    // an entry's operation code outside 0..256

// The log a replay feeds from, filled by loadOpLog; gL.XopCnt tells how many entries count.
extern OpLogRecord replayLog[kOpLogSize];

// The file that a slot text ("01".."10") stands for in the running build.
struct OpLogFileChoice {
    char fileName[64];   // "SaveData\\Vd2023LG01.bin"; user-data builds "SaveData\\<prefix>LU01.bin"
    char thumbName[64];  // the same name with ".bmp"
    const char* word;    // kind word of the messages: "操作ログ", "操作ログ(U)"
    int32_t fileTag;     // 108, 98 in the user-data builds
};
// Fills *out for the slot text. 0, or -1 when the name would not fit its 64 bytes.
int chooseOpLogFile(const char* slot, OpLogFileChoice* out);

// Writes the live log (gD.opLog) with gL under the slot text; the caller sets gL.XopCnt to opCount
// first. The file is written under a temporary name and renamed over the old one only when every write
// went through; its thumbnail (thumbImage) is replaced after it (placeThumbnail), so a log that fails
// keeps the old log with its own thumbnail. 0 written; -1 not created or a write failed (the old file
// stays).
int saveOpLog(const char* slot);
// Reads the log of the slot text into gL and replayLog and checks its content. 0 read; -1 missing file
// or wrong magic; -2 a header or block refused (gL is replaced only by a whole 36-byte block, replayLog
// only by a whole table); -3 to -6 the content refused (the constants above; the last failing test of
// the last failing entry decides). Every refusal is logged.
int loadOpLog(const char* slot);
// loadOpLog's reading of an open file: the same results and messages.
int readOpLogFile(FILE* f, const OpLogFileChoice& choice);

// The operation-log list of the menus (slots 0..11 like the save list) and whether a scan filled it.
extern SlotFileList opLogFileList;
extern int32_t opLogListReady;
// Every slot empty, every thumbnail handle -1 (not deleted: the start of a run calls it when the kit
// has ended them), and the list marked unread.
void clearOpLogFileList();
// The list cleared (and to be read again) and no operation log read for a replay.
void resetOpLogFileState();
// Scans "SaveData\\%sLG??.bin" (product code; "SaveData\\%sLU??.bin" with the run prefix in the
// user-data builds) into opLogFileList, with each file's header, date, title and thumbnail, and sets
// opLogListReady. Result 0.
int listOpLogFiles();

// Takes the last operation back out of the live log: nothing during a replay; otherwise opCount drops
// by 1 (not below 0) and the entry at the new opCount becomes {0, 0, 0}.
void undoOpLog();
