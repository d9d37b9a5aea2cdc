// The track labels beside the platforms and the panels of the station tracks. The panels keep the
// platform requests of the trains on station tracks current as they draw them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/panel_draw.h"
#include "shell/panel_pictures.h"
#include "shell/start_pictures.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kLabelLocations = 20;
constexpr int kFrameWidth = 420, kTurnaroundWidth = 192, kPanelHeight = 64;
constexpr int kStatusTagFallback = 6;

struct Layout {
    int x, y, px, py;
};
Layout layoutOf(int p) { return {gD.locLayout[p][0], gD.locLayout[p][1], gD.locLayout[p][2], gD.locLayout[p][3]}; }

int font() { return fontHandle[3]; }
unsigned int outlineColour() { return GetColor(224, 224, 224); }

int isTurnaround(int p) { return gD.bansenKind[p] < -1; }
// Era years before 2016 have no external-turnaround track 16 at all.
int turnaroundHidden(int p) { return p == 16 && timetableYear < 2016; }

// A label text with a light outline: four copies around the place of the text, then the text.
void outlinedText(int x, int y, const char* text, unsigned int colour) {
    const unsigned int outline = outlineColour();
    DrawStringToHandle(x - 1, y - 2, text, outline, font());
    DrawStringToHandle(x + 1, y + 2, text, outline, font());
    DrawStringToHandle(x - 1, y + 2, text, outline, font());
    DrawStringToHandle(x + 1, y - 2, text, outline, font());
    DrawStringToHandle(x, y, text, colour, font());
}

void setRequest(int location, int16_t train) {
    if (inRange(location, kLocations, "番線")) gD.platformRequest[location] = train;
}

void drawTrackFrame(int p) {
    const Layout l = layoutOf(p);
    const int turnaround = isTurnaround(p);
    if (turnaround && turnaroundHidden(p)) return;
    const int width = turnaround ? kTurnaroundWidth : kFrameWidth;
    DrawGraph(l.x - 4, l.y - 4, pictureA[turnaround ? kPictureA8 : kPictureA3], 1);
    if (l.px != 0) DrawGraph(l.px, l.py, plate(p), 1);
    // While a chosen train is being instructed, the tracks it may go to are marked under the mouse.
    const int k = p - (lastPlatform + 1);
    if (gD.selection <= -100 && k >= 0 && k < 8 && instrButton[k].shown && locationHover[p])
        DrawBox(l.x, l.y, l.x + width, l.y + kPanelHeight, GetColor(255, 199, 149), 1);
    if (gD.trackTimer[p] > 0) DrawBox(l.x, l.y, l.x + width, l.y + kPanelHeight, highlightColour(), 1);
}

void drawPlatformLabel(int p) {
    const Layout l = layoutOf(p);
    TrackLabel& label = gD.labelText[p][0];
    char number[sizeof label.numberText + 1], time[sizeof label.timeText + 1];
    recordText(label.numberText, number);
    recordText(label.timeText, time);

    const int w = GetDrawStringWidthToHandle(number, (int)std::strlen(number), font());
    outlinedText(l.x - w + 60, l.y + 2, number, darkColour());
    DrawGraph(l.x + 60, l.y, label.typeIndex < 16 ? typeImage[label.typeIndex] : -1, 1);
    DrawBox(l.x + 88, l.y, l.x + 188, l.y + 24, GetColor(240, 240, 240), 1);
    DrawExtendGraph(l.x + 88, l.y, l.x + 188, l.y + 24, destNamePicture(label.destIndex), 1);
    const int arriving = label.status == 2 || label.status == 5;
    outlinedText(l.x + 188, l.y + 2, time, arriving ? blueColour() : darkColour());
    if (label.status == 0 || label.status > 30) label.status = kStatusTagFallback;
    DrawGraph(l.x + 243, l.y, label.status < 29 ? statusTag[label.status] : -1, 1);
}

// The picture of where a train on a station track goes next: the program's or the player's choice of
// platform, or the location's plate.
int destinationPicture(int destination) {
    if (destination == 255) return choicePlate[1];
    if (destination == 256) return choicePlate[0];
    return locationPlateOf(destination);
}

void drawTurnaroundPanel(int p, const TrainRecord& r) {
    const Layout l = layoutOf(p);
    DrawBox(l.x, l.y, l.x + kTurnaroundWidth, l.y + kPanelHeight, creamColour(), 1);
    if (l.px != 0) DrawGraph(l.px, l.py, plate(p), 1);
    DrawFormatStringToHandle(l.x + 18, l.y + 6, blueColour(), font(), "%02d:%02d 着予定", r.schedArrival / 60 % 24,
                             r.schedArrival % 60);
    char typeName[sizeof r.inTypeName + 1], suffix[sizeof r.inSuffix + 1];
    DrawFormatStringToHandle(l.x + 18, l.y + 36, darkColour(), font(), "%s%4d%s", recordText(r.inTypeName, typeName),
                             (uint16_t)r.inNumber, recordText(r.inSuffix, suffix));
    DrawGraph(l.x + 106, l.y + 30, carCountImage(r.trainLength), 1);
}

void drawTrackPanel(int p, int16_t train) {
    const TrainRecord& r = trainTable[train];
    const Layout l = layoutOf(p);
    if (isTurnaround(p)) {
        setRequest(r.location, -1);
        if (!turnaroundHidden(p)) drawTurnaroundPanel(p, r);
        return;
    }
    if (r.plannedPlatform == 256) {
        // The train waits for the player to choose its platform.
        setRequest(r.location, train);
        const unsigned int colour = gD.trackTimer[p] > 0 ? highlightColour() : waitingColour(locationHover[p]);
        DrawBox(l.x, l.y, l.x + kFrameWidth, l.y + kPanelHeight, colour, 1);
        if (l.px != 0) DrawGraph(l.px, l.py, plate(p + 20), 1);
    } else {
        setRequest(r.location, -1);
        DrawBox(l.x, l.y, l.x + kFrameWidth, l.y + kPanelHeight, creamColour(), 1);
        if (l.px != 0) DrawGraph(l.px, l.py, plate(p), 1);
    }

    // A train comes to the track with the track or a line beyond it as its destination; once it stands
    // there its destination is where it goes next, and a train that has finished here goes nowhere. The
    // exit plate names the line the train's record leaves by, whatever it does here.
    const int standsHere = r.location == p;
    const int finished = standsHere && r.state == kTrainFinished;
    char first[64];
    if (finished) {
        std::snprintf(first, sizeof first, "入換列車");
    } else if (!standsHere && r.destination > lastPlatform && r.destination < kLocations) {
        std::snprintf(first, sizeof first, "入換列車　接近中");
    } else {
        DrawGraph(l.x + 12, l.y + 30, destinationPicture(r.destination), 1);
        std::snprintf(first, sizeof first, "入換列車　%02d:%02d 発", r.activateMinute / 60 % 24, r.activateMinute % 60);
    }
    DrawGraph(l.x + 304, l.y + 1, carCountImage(r.trainLength), 1);
    if (r.exitLine < kLocations) DrawGraph(l.x + 226, l.y + 30, exitPlateOf(r), 1);

    char second[64] = "";
    if (r.state == 6) std::snprintf(second, sizeof second, "連結待ち");
    else if (r.state == 10) std::snprintf(second, sizeof second, "相手列車 %d 待ち", viaWordBefore(r, r.trViaP) % 10000);
    DrawStringToHandle(l.x + 18, l.y + 6, first, blueColour(), font());
    DrawStringToHandle(l.x + 18, l.y + 38, second, redColour(), font());
}

// The train a station track's panel shows: slot 1's, or on tracks 12 and 13 slot 2's when it holds one.
int16_t shownTrain(int p) {
    const LabelTrain& slots = gD.labelTrain[p];
    if ((p == 12 || p == 13) && slots.slot2 >= 0) return slots.slot2;
    return slots.slot1;
}

}  // namespace

int drawPlatformPanels() {
    const int firstTrack = lastPlatform + 1;
    for (int p = firstTrack; p < kLabelLocations; ++p)
        if (gD.locLayout[p][0] != 0) drawTrackFrame(p);

    for (int p = 0; p <= lastPlatform && p < kLabelLocations; ++p)
        if (gD.locLayout[p][0] != 0 && gD.labelTrain[p].slot1 >= 0) drawPlatformLabel(p);

    for (int p = firstTrack; p < kLabelLocations; ++p) {
        if (gD.locLayout[p][0] == 0 || gD.labelTrain[p].slot1 < 0) continue;
        const int16_t train = shownTrain(p);
        if (validTrain(train)) drawTrackPanel(p, train);
    }
    return 0;
}
