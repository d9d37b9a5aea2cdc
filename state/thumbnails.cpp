// Thumbnails of the save and operation-log files through the kit's soft images and graphics.
#include "state/thumbnails.h"

#include "kit/kit.h"
#include "state/log.h"

int32_t thumbImage = -1;

int writeThumbnailBmp(const char* bmpName) {
    if (thumbImage == -1) return -1;
    if (SaveSoftImageToBmp(bmpName, thumbImage) == 0) return 0;
    putDebugLog("サムネイル：%s が作成できません。", bmpName);
    return -1;
}

int loadThumbnailGraph(const char* bmpName) { return LoadGraph(bmpName); }

void releaseThumbnailGraph(int graph) { DeleteGraph(graph); }

void resetThumbnailState() { thumbImage = -1; }
