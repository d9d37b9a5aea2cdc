// Thumbnails of the save and operation-log files through the kit's soft images and graphics.
#include "state/thumbnails.h"

#include "kit/files.h"
#include "kit/kit.h"
#include "state/log.h"

int32_t thumbImage = -1;

int writeThumbnailBmp(const char* bmpName) {
    if (thumbImage == -1) return -1;
    if (SaveSoftImageToBmp(bmpName, thumbImage) == 0) return 0;
    putDebugLog("サムネイル：%s が作成できません。", bmpName);
    return -1;
}

void placeThumbnail(const char* bmpName, int fileReplaced) {
    if (!fileReplaced) {
        removeDurableLeftover(bmpName);
        return;
    }
    // The old picture shows another game now. It goes first, so that whatever becomes of the new one
    // (no picture yet, a failed write, a process killed on the way) no other game's picture stands
    // beside the file.
    removeFile(bmpName);
    if (writeThumbnailBmp(bmpName) != 0) removeDurableLeftover(bmpName);
}

int loadThumbnailGraph(const char* bmpName) { return LoadGraph(bmpName); }

void releaseThumbnailGraph(int graph) { DeleteGraph(graph); }

void resetThumbnailState() { thumbImage = -1; }
