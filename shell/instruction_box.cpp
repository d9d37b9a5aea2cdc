// The instruction box under the track panel: the prompt of a platform choice, the instruction to a
// chosen train with its buttons, the error line and the idle text; it also ages the highlights and
// hands a finished replay over to the player.
#include <cstdint>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/panel_pictures.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "sim/admission.h"
#include "sim/occupancy.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kBoxW = 672, kBoxH = 64;
constexpr int kListRoom = 10;

int font() { return fontHandle[3]; }

void fillBox(int x, int y, int r, int g, int b) { DrawBox(x, y, x + kBoxW, y + kBoxH, GetColor(r, g, b), 1); }

// The plate a location waiting for the player's choice shows on its panel: a station track its short
// waiting plate, an outside line its tall one (line 20 has none), stretched into the box at (x, y).
void drawWaitingPlate(int location, int x, int y) {
    const int line = location >= 20;
    DrawExtendGraph(x, y, x + 28, y + (line ? 68 : 46), plate(line ? location - 20 : location + 20), 1);
}

// The instruction buttons' pictures, two columns of PngDataC: row j for station-track button j, row 8
// the cancel, 9 the hold and 10 the release button; the second column is the hovered form.
int buttonPicture(int row, int hovered) { return buttonImage[hovered ? 1 : 0][row]; }

// The error line under the prompt while its timer runs.
void drawGameMessage(int x, int y) {
    if (gD.gameMessageTimer <= 0) return;
    gD.gameMessageTimer -= 1;
    char text[sizeof gD.gameMessage + 1];
    DrawStringToHandle(x, y, recordText(gD.gameMessage, text), GetColor(224, 16, 16), font());
}

// The platform of the train chosen for an instruction, -1 none.
int instructionPlatform() {
    for (int p = 0; p < kLocations; ++p)
        if (gD.trackTimer[p] == 300) return p;
    return -1;
}

// The instruction to the chosen train; 1 when it was drawn.
int drawInstruction(int x, int y) {
    const int c = instructionPlatform();
    if (c < 0) {
        gD.selection = -1;
        return 0;
    }
    const int t = -100 - gD.selection;
    if (!validTrain(t) || findStandingTrain((int16_t)c) != t) {  // the train has left
        gD.selection = -1;
        gD.trackTimer[c] = 0;
        return 0;
    }
    const TrainRecord& train = trainTable[t];
    fillBox(x, y, 200, 210, 240);
    DrawGraph(x + 436, y - 19, pictureA[kPictureA14], 1);
    DrawFormatStringToHandle(x + 20, y + 4, darkColour(), font(), "■ %d番線の列車に指示してください", c);
    // Station tracks the train may be moved to, only while it has no further via. Only x = -1 marks a
    // track without a button: a packed layout may put one partly off the screen's left edge, and it is
    // still offered (its track's key and panel move the train).
    for (int j = 0; j < 8; ++j) {
        InstrButton& b = instrButton[j];
        b.shown = 0;
        if (train.via[kViaShuntPermit] != kShuntingPermitted || b.x == -1) continue;
        if (canEnterPlatform((int16_t)t, (int16_t)(lastPlatform + 1 + j)) != 0) continue;
        b.shown = 1;
        DrawGraph(b.x, b.y, buttonPicture(j, instrHover[j]), 1);
    }
    if (train.state != kTrainHalted)
        DrawGraph(x + 245, y + 25, buttonPicture(isHeld(train.activateMinute) ? 10 : 9, instrHover[8]), 1);
    DrawGraph(x + 351, y + 25, buttonPicture(8, instrHover[9]), 1);
    return 1;
}

}  // namespace

void drawInstructionBox() {
    const int x = gD.hdr[kHdrInstrBoxX], y = gD.hdr[kHdrInstrBoxY];
    DrawGraph(x - 4, y - 4, pictureA[kInstrBoxFrame], 1);

    // The locations whose train waits for the player to choose its platform; the first of them ends a
    // finished replay unless delay recovery has been reached.
    int waiting[kListRoom], count = 0;
    for (int p = lastPlatform + 1; p < kLocations; ++p) {
        if (p < 0 || gD.platformRequest[p] < 0) continue;
        if (count == 0 && replayState == 2 && gD.recoveryTime == 0) {
            replayState = 0;
            writeLogLine("※※※※※ 再現視聴モードを解除しました ※※※※※");
            setGameCaption();
        }
        if (count < kListRoom) waiting[count++] = p;
    }

    // Timers 1..99 run down by one (written without a branch: all thirty at once).
    for (int16_t& t : gD.trackTimer) t = (int16_t)(t - ((unsigned)(t - 1) < 99u));

    // A train chosen for an instruction keeps the box while others wait for their platforms; the
    // prompt returns once the choice ends (or the chosen train has left, which ends it here).
    int drawn = 0;
    if (gD.selection <= -100) drawn = drawInstruction(x, y);
    if (!drawn && gD.selection < 0 && count > 0) {
        fillBox(x, y, 255, 199, 149);
        DrawStringToHandle(x + 8, y + 6, "到着番線を設定する列車を選んでください", darkColour(), font());
        for (int k = 0; k < count; ++k) drawWaitingPlate(waiting[k], x + 420 + 32 * k, y + 1);
        drawGameMessage(x + 8, y + 40);
        drawn = 1;
    } else if (gD.selection >= 0 && gD.selection < kLocations) {
        fillBox(x, y, 170, 238, 170);
        DrawStringToHandle(x + 48, y + 6, "到着番線を設定してください", darkColour(), font());
        drawWaitingPlate(gD.selection, x + 8, y + 1);
        drawGameMessage(x + 48, y + 40);
        drawn = 1;
    }
    if (!drawn && idleMessageTimer > 0) {
        fillBox(x, y, 238, 238, 170);
        DrawStringToHandle(x + 8, y + 6, idleMessage, darkColour(), font());
    }
    if (idleMessageTimer > 0) idleMessageTimer -= 1;
}
