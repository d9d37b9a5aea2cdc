// Shared pictures and colours of the panel's displays.
#include "shell/panel_pictures.h"

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "state/bounds.h"

// plateImage is read as four rows of ten. For example, n = 23 gives row (23-1)/10 = 2 and column
// (23-1)%10 = 2. Any n outside 1..40 gives -1, a picture that draws nothing.
int plate(int n) {
    if (n < 1 || n > 40) return -1;
    return plateImage[(n - 1) / 10][(n - 1) % 10];
}

int locationPlateOf(int v) { return v >= 0 && v < 29 ? locationPlate[v] : -1; }

// The car counts follow the platform images in the second column, from row 13.
int carCountImage(int cars) { return cars >= 0 && 13 + cars < 29 ? locationPlate2[13 + cars] : -1; }

int exitPlateOf(const TrainRecord& t) {
    // A via of -1 or 253 counts as none, so the exit line's plate is used. locationPlateOf then
    // turns any value outside 0..28 into -1.
    const int16_t via = viaAt(t, t.trViaP);
    return locationPlateOf(via != -1 && via != 253 ? via : t.exitLine);
}

int destNamePicture(int i) { return i >= 0 && i < kNameImages ? destNameImage[i] : -1; }

unsigned int darkColour() { return GetColor(0, 16, 8); }
unsigned int blueColour() { return GetColor(16, 48, 224); }
unsigned int redColour() { return GetColor(224, 16, 16); }
unsigned int creamColour() { return GetColor(253, 250, 212); }
unsigned int highlightColour() { return GetColor(247, 194, 241); }
unsigned int waitingColour(int hovered) { return hovered ? GetColor(255, 199, 149) : GetColor(255, 175, 104); }
