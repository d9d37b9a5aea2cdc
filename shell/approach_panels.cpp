// The approach panels of the outside lines: the train coming in on each line, where from, how late,
// how long and where it goes. Drawing them also moves a waiting train up, keeps the platform requests
// of approaching trains current and ends the on-time streak for a train more than a minute late.
#include <cstdint>
#include <cstdio>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/panel_draw.h"
#include "shell/panel_pictures.h"
#include "shell/start_pictures.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kFirstLine = 20;
constexpr int kLines = 10;
constexpr int kPanelWidth = 420, kPanelHeight = 120;

int font() { return fontHandle[3]; }

// The platform picture of the panel: the player's or the program's choice, any station track, or
// the platform itself.
int platformPicture(int planned) {
    if (planned == 256) return locationPlate2[12];
    if (planned == 255) return locationPlate2[13];
    if (planned > lastPlatform) return choicePlate[2];
    return planned >= 0 ? locationPlate2[planned] : -1;
}

void drawTrain(int k, int16_t train) {
    const int line = kFirstLine + k;
    const int16_t* layout = gD.locLayout[line];
    const int x = layout[0], y = layout[1], px = layout[2], py = layout[3];
    const TrainRecord& t = trainTable[train];

    if (t.plannedPlatform == 256) {
        // The player chooses its platform.
        if (inRange(t.location, kLocations, "番線")) gD.platformRequest[t.location] = train;
        const unsigned int colour = gD.trackTimer[line] > 0 ? highlightColour() : waitingColour(locationHover[line]);
        DrawBox(x, y, x + kPanelWidth, y + kPanelHeight, colour, 1);
        DrawGraph(px, py, plate(k), 1);  // line 20 has no waiting plate
    } else {
        if (inRange(t.location, kLocations, "番線")) gD.platformRequest[t.location] = -1;
        DrawBox(x, y, x + kPanelWidth, y + kPanelHeight, creamColour(), 1);
        DrawGraph(px, py, plate(line), 1);
    }

    // The type shows as a mark before the number (types 4..7) or as a word before the name.
    const ShubetsuType* type = t.inType >= 0 && t.inType < 16 ? &gD.shubetsuTable[t.inType] : nullptr;
    char prefix[sizeof ShubetsuType::mark + 1] = "", typeWord[sizeof ShubetsuType::name + 1] = "";
    if (type && t.inType >= 4 && t.inType <= 7) recordText(type->mark, prefix);
    else if (type && t.inType != 0 && type->typeAttrA >= 0) recordText(type->name, typeWord);
    char suffix[sizeof t.inSuffix + 1], name[sizeof t.inName + 1], from[sizeof t.trainText + 1];
    recordText(t.inSuffix, suffix);
    recordText(t.inName, name);
    const char* tail = suffix[0] ? suffix : "ﾚ";

    const unsigned int dark = darkColour();
    DrawFormatStringToHandle(x + 24, y + 6, dark, font(), "%s からの", recordText(t.trainText, from));
    if (t.inGo > 0)
        DrawFormatStringToHandle(x + 24, y + 32, dark, font(), "%s%d%s %s%s%d号が", prefix, (uint16_t)t.inNumber, tail,
                                 typeWord, name, t.inGo);
    else
        DrawFormatStringToHandle(x + 24, y + 32, dark, font(), "%s%d%s %s%sが", prefix, (uint16_t)t.inNumber, tail,
                                 typeWord, name);
    const int late = gD.clockMinute - t.schedArrival;
    if (late > 0) {
        DrawFormatStringToHandle(x + 24, y + 58, dark, font(), "接近中（おくれ %d分）", late);
        if (late > 1) gD.onTimeStreak = 0;
    } else {
        DrawStringToHandle(x + 24, y + 58, "接近中（定刻）", dark, font());
    }
    DrawGraph(x + 304, y + 50, carCountImage(t.trainLength), 1);
    if (t.exitLine < kLocations) DrawGraph(x + 226, y + 84, exitPlateOf(t), 1);
    DrawGraph(x + 12, y + 84, platformPicture(t.plannedPlatform), 1);
}

}  // namespace

int drawApproachPanels() {
    for (int k = 0; k < kLines; ++k) {
        const int16_t* layout = gD.locLayout[kFirstLine + k];
        if (layout[0] == 0) continue;
        DrawGraph(layout[0] - 4, layout[1] - 4, pictureA[kPictureA2], 1);
        DrawGraph(layout[2], layout[3], plate(kFirstLine + k), 1);
    }
    for (int k = 0; k < kLines; ++k) {
        if (gD.locLayout[kFirstLine + k][0] == 0) continue;
        ApproachQueue& q = gD.approachQueue[k];
        if (q.current == -1) {
            // The waiting train moves up; it is shown from the next tick on.
            if (q.waiting != -1) {
                q.current = q.waiting;
                q.waiting = -1;
            }
            continue;
        }
        if (validTrain(q.current)) drawTrain(k, q.current);
    }
    return 0;
}
