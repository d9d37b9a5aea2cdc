// The thumbnails beside slot saves and operation logs: the game picture of the last minute, kept in
// the soft image thumbImage, written as a 24-bit BMP file; and a thumbnail read back as a graphic
// for the save and operation-log lists.
#pragma once

#include <cstdint>

// The 240x128 soft image that the start-up makes and the game loop refreshes once a game minute;
// -1 while there is none.
extern int32_t thumbImage;
// No thumbnail image (the kit's handles are gone when it ends).
void resetThumbnailState();

// Writes thumbImage under bmpName (a system path), durably like the save beside it (kit/files.h), so
// a failed write keeps the old file. 0 written, -1 nothing written (no image yet, or the write failed:
// debug log).
int writeThumbnailBmp(const char* bmpName);
// The thumbnail beside a slot save or an operation log, once the writer of that file is done with it:
// a thumbnail belongs to the file it stands beside. fileReplaced 1 (the new file stands under its
// name): the old thumbnail goes and thumbImage is written; when it cannot be (no image yet, a failed
// write), the file stands without one. fileReplaced 0 (refused or failed: the old file stays): the old
// thumbnail stays with it. Either way no temporary file of an unfinished earlier write stays.
void placeThumbnail(const char* bmpName, int fileReplaced);
// The thumbnail file as a graphic handle, -1 when it is missing or cannot be read.
int loadThumbnailGraph(const char* bmpName);
// Deletes a graphic that loadThumbnailGraph made (-1 and stale handles are ignored).
void releaseThumbnailGraph(int graph);
