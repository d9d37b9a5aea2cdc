// The departure boards in LED style. Drawing them also runs them: the marks count up after a
// departure and the rolls count down and move the lines up.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/panel_draw.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "tables/display_tables.h"

namespace {

constexpr int kBoards = 11;  // board 0 belongs to platform 11, boards 1..10 to platforms 1..10
constexpr uint8_t kShuntDestination = 53;
constexpr uint8_t kLastTrainNameIndex = 124;  // higher indexes show the type's own name picture
constexpr int kShuntType = 4;
constexpr int16_t kMarkDeparted = 2, kMarkLast = 30, kMarkHeld = -1, kMarkAnnounced = 1;

int platformOf(int b) { return b == 0 ? 11 : b; }

int shown(int b) {
    const int16_t* layout = gD.boardLayout[b];
    return layout[0] != 0 && gC.closedPlatform[platformOf(b)] == 0;
}

int rolling(const int16_t* board) { return board[kBoardRollTimer] != 0; }
void startRoll(int16_t* board) { board[kBoardRollTimer] = kBoardRollTicks; }

void box(int x1, int y1, int x2, int y2, int r, int g, int b) { DrawBox(x1, y1, x2, y2, GetColor(r, g, b), 1); }

void clampNameIndexes(int b) {
    for (int line : {kBoardCurrentLine, kBoardNextLine}) {
        BoardSlot& s = gD.boardText[b][line];
        if (s.trainNameIndex > kLastTrainNameIndex) s.trainNameIndex = 0;
    }
}

// The highlight of the board's platform (the player working on it), its mark strip and the warning
// of a train that cannot get a route.
void drawHighlights(int b) {
    int16_t* board = gD.boardState[b];
    const int x = gD.boardLayout[b][0], y = gD.boardLayout[b][1];
    const int p = platformOf(b);
    clampNameIndexes(b);

    const int timer = gD.trackTimer[p];
    if (timer == 300) box(x - 5, y - 57, x + 149, y + 93, 108, 114, 196);
    else if (timer >= 200 && timer <= 250) {
        if (locationHover[p]) box(x - 5, y - 57, x + 149, y + 93, 160, 220, 155);
        else if (timer == 200) box(x - 5, y - 57, x + 149, y + 93, 96, 190, 96);
        else box(x - 5, y - 57, x + 149, y + 93, 192, 190, 96);
    } else if (timer >= 1 && timer <= 99) box(x - 5, y - 57, x + 149, y + 93, 178, 128, 174);

    int16_t& mark = board[kBoardMark];
    if (mark == kMarkAnnounced) box(x - 5, y - 70, x + 149, y - 50, 225, 168, 85);
    else if (mark >= kMarkDeparted) {
        // After a departure the strip stays lit for a while, then the board rolls on.
        box(x - 5, y - 70, x + 149, y - 50, 200, 225, 85);
        mark += 1;
        if (mark > kMarkLast) {
            mark = 0;
            if (!rolling(board)) startRoll(board);
        }
    } else if (mark == kMarkHeld) box(x - 5, y - 70, x + 149, y - 50, 250, 90, 90);

    const int16_t current = board[kBoardCurrent];
    if (current != -1 && validTrain(current) && trainTable[current].state == 5 && !rolling(board))
        box(x - 5, y - 70, x + 149, y + 93, 240, 112, 112);
}

int typeNamePicture(int type) {
    const int own = type < 16 ? gD.shubetsuTable[type].typeAttrC : 0;
    const int n = own > 0 ? own : 48 + type;
    return n < kNameImages ? trainNameImage[n] : -1;
}

int boardDigitPicture(int style, int d) { return d >= 0 && d <= 9 ? boardDigit[style][d] : -1; }

void drawRecord(const BoardSlot& s, int x, int y) {
    DrawGraph(x - 1, y + 55, s.destIndex < kNameImages ? destImage[s.destIndex] : -1, 1);

    int name;
    if (s.destIndex == kShuntDestination) name = typeNamePicture(kShuntType);
    else if (s.trainNameIndex != 0) name = s.trainNameIndex < kNameImages ? trainNameImage[s.trainNameIndex] : -1;
    else name = typeNamePicture(s.typeIndex);
    DrawGraph(x - 1, y - 50, name, 1);

    const int go = s.goHundreds * 100 + s.goRest;
    const int style = s.typeIndex < 16 ? gD.shubetsuTable[s.typeIndex].typeAttrB : -1;
    if (go != 0 && style >= 0 && style <= 2) {
        // Styles 1 and 2 set their digits 20 apart, style 0 a little wider; the 号 sign follows.
        const int hundredsX = style == 0 ? 48 : 52, tensX = style == 0 ? 70 : 72;
        if (go >= 100) DrawGraph(x + hundredsX, y - 15, boardDigitPicture(style, go / 100 % 10), 1);
        if (go >= 10) DrawGraph(x + tensX, y - 15, boardDigitPicture(style, go / 10 % 10), 1);
        DrawGraph(x + 92, y - 15, boardDigitPicture(style, go % 10), 1);
        DrawGraph(x + 114, y - 15, columnImage[style == 0 ? 2 : style - 1], 1);
    }

    if (s.minuteUnits != 10) {
        DrawGraph(x + 58, y + 20, boardDigit[0][10], 1);  // the colon
        if (s.hourTens != 0) DrawGraph(x + 12, y + 20, boardDigitPicture(0, s.hourTens), 1);
        DrawGraph(x + 36, y + 20, boardDigitPicture(0, s.hourUnits), 1);
        DrawGraph(x + 78, y + 20, boardDigitPicture(0, s.minuteTens), 1);
        DrawGraph(x + 102, y + 20, boardDigitPicture(0, s.minuteUnits), 1);
    }
}

void emptyLine(int b, int field, int line) {
    gD.boardState[b][field] = -1;
    std::memset(&gD.boardText[b][line], 0, sizeof(BoardSlot));
}

// The lines of a board; a roll shows the next line and, at its end, moves the lines up.
void drawContents(int b) {
    int16_t* board = gD.boardState[b];
    const int x = gD.boardLayout[b][0], y = gD.boardLayout[b][1];
    clampNameIndexes(b);
    if (!rolling(board)) {
        if (board[kBoardCurrent] != -1) drawRecord(gD.boardText[b][kBoardCurrentLine], x, y);
        return;
    }
    board[kBoardMark] = 0;
    if (board[kBoardNext] != -1) drawRecord(gD.boardText[b][kBoardNextLine], x, y);
    board[kBoardRollTimer] -= 1;
    if (board[kBoardRollTimer] != 0) return;
    board[kBoardCurrent] = board[kBoardNext];
    gD.boardText[b][kBoardCurrentLine] = gD.boardText[b][kBoardNextLine];
    emptyLine(b, kBoardNext, kBoardNextLine);
    if (board[kBoardThird] != -1) {
        board[kBoardNext] = board[kBoardThird];
        gD.boardText[b][kBoardNextLine] = gD.boardText[b][kBoardThirdLine];
        emptyLine(b, kBoardThird, kBoardThirdLine);
        if (board[kBoardCurrent] == -1) startRoll(board);
    }
}

}  // namespace

int drawBoards() {
    // Which boards show is asked once: drawing them changes neither their layout nor the closed platforms.
    int shownBoards[kBoards], count = 0;
    for (int b = 0; b < kBoards; ++b)
        if (shown(b)) shownBoards[count++] = b;
    for (int k = 0; k < count; ++k) drawHighlights(shownBoards[k]);
    DrawGraph(0, 0, lastNPicture, 1);
    for (int k = 0; k < count; ++k) drawContents(shownBoards[k]);
    return 0;
}
