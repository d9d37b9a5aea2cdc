// Scanning the slot saves for the save list: headers, slots, file dates, thumbnails and titles.
#include "state/save_list.h"

#include <cstring>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/kit.h"
#include "kit/text.h"
#include "state/container.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/thumbnails.h"

SlotFileList saveFileList;
int32_t saveListReady = 0;

namespace {

size_t charLength(const char* s) { return isCp932Lead((unsigned char)s[0]) && s[1] ? 2 : 1; }

// The first place where needle starts on a character boundary of text, or null.
const char* findText(const char* text, const char* needle) {
    const size_t length = std::strlen(needle);
    for (const char* p = text; *p; p += charLength(p))
        if (std::strncmp(p, needle, length) == 0) return p;
    return nullptr;
}

// The first bytes of text (at most length) into a 64-byte title part, cut to 63 on a boundary.
void setPart(char* part, const char* text, size_t length) {
    std::string piece(text, length);
    cp932Copy(part, 64, piece.c_str());
}

void emptySlot(SlotFileList* list, int slot) {
    std::memset(list->title[slot], 0, sizeof list->title[slot]);
    std::memset(&list->info[slot], 0, sizeof list->info[slot]);
    list->thumb[slot] = -1;
}

}  // namespace

int slotOfChars(const char* chars) {
    if (chars[0] == '.') return 11;
    // The two characters are read as a number the way the C runtime's atoi reads text (blanks, a
    // sign, then the digits up to the first other character; 0 when there are none), without the
    // locale's say.
    int at = 0;
    while (at < 2 && (chars[at] == ' ' || (chars[at] >= '\t' && chars[at] <= '\r'))) ++at;
    int negative = 0;
    if (at < 2 && (chars[at] == '+' || chars[at] == '-')) negative = chars[at++] == '-';
    int value = 0;
    for (; at < 2 && chars[at] >= '0' && chars[at] <= '9'; ++at) value = value * 10 + (chars[at] - '0');
    if (negative) value = -value;
    return value >= 0 && value <= 11 ? value : -1;
}

void makeSlotTitle(const char (&description)[128], int runMode, char (&title)[128]) {
    std::memset(title, 0, sizeof title);
    char text[129];
    std::memcpy(text, description, sizeof description);
    text[128] = '\0';
    const char* open = "（";
    if (std::strncmp(text, open, std::strlen(open)) != 0) return;
    const char* rest = text + std::strlen(open);
    const char* started = "開始";
    const char* at = findText(rest, started);
    if (!at) {
        setPart(title, rest, std::strlen(rest));
        return;
    }
    const char* after = at + std::strlen(started);
    setPart(title, rest, (size_t)(after - rest));
    // The two bytes behind "開始" (the "，" before the extra-train level) are left out, whole
    // characters only.
    for (size_t skipped = 0; skipped < 2 && *after;) {
        size_t n = charLength(after);
        after += n;
        skipped += n;
    }
    const char* platforms = findText(after, "番線");
    std::string second(after, platforms ? (size_t)(platforms - after) : std::strlen(after));
    second += runModeName(runMode);
    setPart(title + 64, second.c_str(), second.size());
}

void clearSaveFileList() {
    for (int slot = 0; slot < kSlotListSize; ++slot) emptySlot(&saveFileList, slot);
    saveListReady = 0;
}

int scanSlotFiles(const SlotScan& scan, SlotFileList* list) {
    putDebugLog("%s情報の取得を開始しました。", scan.word);
    for (int slot = 0; slot < kSlotListSize; ++slot) {
        releaseThumbnailGraph(list->thumb[slot]);
        emptySlot(list, slot);
    }
    const char* lastSeparator = std::strrchr(scan.pattern, '\\');
    const std::string folder(scan.pattern, lastSeparator ? (size_t)(lastSeparator - scan.pattern + 1) : 0);
    const std::vector<FoundFile> found = findFiles(scan.pattern);
    for (const FoundFile& file : found) {
        if (file.isFolder) continue;
        const std::string path = folder + file.name;
        FILE* f = openFile(path.c_str(), "rb");
        if (!f) {
            putDebugLog("%s：%sがオープンできません。", scan.word, path.c_str());
            continue;
        }
        int got = 0;
        if (readMagic(f, &got) != 0) {
            std::fclose(f);
            putDebugLog("%s：%sが不正です(ID)。%d", scan.word, path.c_str(), got);
            continue;
        }
        FileHeader header;
        int whole = readFileHeader(f, &header) == 0;
        std::fclose(f);
        if (!whole || header.tag != scan.fileTag || !blockLengthWithin(header.length, kLargeBlockLimit)) {
            putDebugLog("%s：%sが不正です　1-(%d)。%d", scan.word, path.c_str(), header.tag, header.length);
            continue;
        }
        ProcessMessage();

        // The name matched the pattern, so it has its two slot characters (or the "." of ".bin").
        // A name whose slot lies outside the list is left out without a word: it is not a slot file.
        const int slot = file.name.size() > scan.slotAt + 1 ? slotOfChars(file.name.c_str() + scan.slotAt) : -1;
        if (slot < 0) continue;
        releaseThumbnailGraph(list->thumb[slot]);  // an earlier file of the same slot ("sv01" and "sv1")
        emptySlot(list, slot);
        SlotFileInfo& info = list->info[slot];
        info.used = 1;
        info.minute = (int16_t)header.minute;
        info.runMode = (int16_t)header.runMode;
        DateData written{};
        if (getFileWriteTime(path.c_str(), &written) == 0) {
            info.year = (int16_t)written.Year;
            info.month = (int16_t)written.Mon;
            info.day = (int16_t)written.Day;
            info.hour = (int16_t)written.Hour;
            info.min = (int16_t)written.Min;
            info.sec = (int16_t)written.Sec;
        }
        const std::string thumb = path.substr(0, path.size() - 4) + ".bmp";
        list->thumb[slot] = loadThumbnailGraph(thumb.c_str());
        makeSlotTitle(header.description, header.runMode, list->title[slot]);
    }
    putDebugLog("%s情報の取得を終了しました。", scan.word);
    return 0;
}

int listSaveFiles() {
    const int user = userDataBuild != 0;
    const char* prefix = user ? runPrefix : productCode;
    const char* mark = user ? "sU" : "sv";
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "SaveData\\%s%s??.bin", prefix, mark);
    SaveFileChoice slotSave;
    chooseSaveFile("01", &slotSave);
    const SlotScan scan = {pattern, std::strlen(prefix) + 2, slotSave.fileTag, "セーブファイル"};
    scanSlotFiles(scan, &saveFileList);
    saveListReady = 1;
    return 0;
}
