// A cell of the save and operation-log lists.
#include "shell/slot_list_view.h"

#include "kit/kit.h"
#include "shell/start_pictures.h"

namespace {

// Colour of a slot's title lines by its run mode: 2, 3 and 4 each have their own colour, and every
// other value, out-of-range ones included, falls back to blue.
unsigned int modeColor(int runMode) {
    switch (runMode) {
        case 2: return GetColor(192, 16, 16);
        case 3: return GetColor(16, 128, 128);
        case 4: return GetColor(128, 16, 128);
        default: return GetColor(16, 16, 192);
    }
}

}  // namespace

void drawSlotCell(const SlotFileList& list, int k, int x, int y, unsigned int boxColor) {
    // A k outside the list draws nothing at all, not even the cell's box.
    if (k < 0 || k >= kSlotListSize) return;
    const SlotFileInfo& info = list.info[k];
    DrawBox(x, y, x + 244, y + 210, boxColor, 1);
    // A thumb of -1 means no thumbnail; the grey box that stands in for it spans 240x128, the size
    // of a thumbnail image.
    if (list.thumb[k] != -1)
        DrawGraph(x + 2, y + 6, list.thumb[k], 0);
    else
        DrawBox(x + 2, y + 6, x + 242, y + 134, GetColor(64, 64, 64), 1);
    const unsigned int text = GetColor(16, 16, 16);
    // Shown as hours and minutes with the hour wrapped to a day, e.g. minute 1500 gives 1500 / 60
    // = 25, 25 % 24 = 1, and 1500 % 60 = 0, so "01:00".
    int minute = info.minute;
    DrawFormatStringToHandle(x + 72, y + 138, text, fontHandle[3], "時刻：%02d:%02d", minute / 60 % 24, minute % 60);
    const unsigned int titleColor = modeColor(info.runMode);
    DrawStringToHandle(x + 72, y + 161, list.title[k], titleColor, fontHandle[1]);
    // The title field holds two lines, the second starting at offset 64.
    DrawStringToHandle(x + 72, y + 177, list.title[k] + 64, titleColor, fontHandle[1]);
    DrawFormatStringToHandle(x + 72, y + 193, text, fontHandle[1], "%02d/%02d/%02d  %02d:%02d:%02d", info.year,
                             info.month, info.day, info.hour, info.min, info.sec);
}
