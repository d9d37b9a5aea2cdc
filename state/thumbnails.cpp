// Thumbnails of the save and operation-log files. The kit has no soft images yet, so no thumbnail is
// written and none is read back: the lists show their grey box in its place.
#include "state/thumbnails.h"

int writeThumbnailBmp(const char* bmpName) {
    (void)bmpName;
    return -1;
}

int loadThumbnailGraph(const char* bmpName) {
    (void)bmpName;
    return -1;
}

void releaseThumbnailGraph(int graph) { (void)graph; }
