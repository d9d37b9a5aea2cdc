// The thumbnails beside slot saves and operation logs: the game picture of the last minute written as
// a BMP file, and a thumbnail read back as a graphic for the save and operation-log lists.
#pragma once

// Writes the thumbnail under bmpName (a system path). 0 written, -1 nothing written.
int writeThumbnailBmp(const char* bmpName);
// The thumbnail file as a graphic handle, -1 when it is missing or cannot be read.
int loadThumbnailGraph(const char* bmpName);
// Deletes a graphic that loadThumbnailGraph made (-1 and stale handles are ignored).
void releaseThumbnailGraph(int graph);
