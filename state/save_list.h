// The list of slot saves that the title menu and the pause menu show: slots 0 to 11, each with its
// title (where and how the game started), its thumbnail and its info (game minute, run mode, the
// file's date). The operation-log list is read the same way from its own files.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSlotListSize = 12;

struct SlotFileInfo {
    int16_t used;      // 1: the slot holds a file
    int16_t minute;    // the saved game minute
    int16_t runMode;   // the saved runFlg
    int16_t year;      // the file's last write, local time
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t min;
    int16_t sec;
    uint8_t unset[2];
};
static_assert(sizeof(SlotFileInfo) == 20);
static_assert(offsetof(SlotFileInfo, year) == 6);
static_assert(offsetof(SlotFileInfo, sec) == 16);

// saveFileTitle, saveFileThumb and saveFileInfo of each slot.
struct SlotFileList {
    char title[kSlotListSize][128];  // first part at 0, second at 64; each at most 63 bytes
    int32_t thumb[kSlotListSize];    // graphic handle, -1 none
    SlotFileInfo info[kSlotListSize];
};
static_assert(sizeof(SlotFileList) == 12 * 128 + 12 * 4 + 12 * 20);

extern SlotFileList saveFileList;
extern int32_t saveListReady;  // 1 once a scan filled saveFileList

// Every slot empty, every thumbnail handle -1 (not deleted: the start of a run calls it when the kit
// has ended them), and the list marked unread.
void clearSaveFileList();
// Scans "SaveData\\%ssv??.bin" (product code; "SaveData\\%ssU??.bin" with the run prefix in the
// user-data builds) into saveFileList and sets saveListReady. Result 0.
int listSaveFiles();

// One scan of slot files: the files matching pattern whose header carries fileTag. Their two slot
// characters stand at slotAt in the name ("." there: slot 11); word names them in the messages
// ("セーブファイル"). The list is emptied first (the thumbnails it held are deleted). Result 0.
struct SlotScan {
    const char* pattern;  // a system path, "SaveData\\Vd2023sv??.bin"
    size_t slotAt;
    int32_t fileTag;
    const char* word;
};
int scanSlotFiles(const SlotScan& scan, SlotFileList* list);

// The slot of a file name's two slot characters: "." first gives 11; otherwise their value as atoi
// reads the two ("07" 7, "7." 7, " 3" 3, "1a" 1, "ab" 0); -1 (no slot: the file is left out) when
// that value lies outside 0..11 ("12", "-1").
int slotOfChars(const char* chars);
// The two title parts of a saved description: for "（通常実行，04:20開始，臨時列車：少，番線：[...]）"
// and run mode 0 "通常実行，04:20開始" and "臨時列車：少，自動１"; both empty unless the description
// begins with "（". Each part is cut to 63 bytes on a character boundary.
void makeSlotTitle(const char (&description)[128], int runMode, char (&title)[128]);
