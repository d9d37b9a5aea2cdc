// The display tables' state outside gD and their reset.
#include "tables/display_tables.h"

#include <cstring>

#include "state/game_data.h"

int16_t lastEventMinute = 0;

int resetDisplayTables() {
    // {-1, 0, 0} marks a free entry; compactTicker treats timer 0 as not live.
    for (TickerEntry& e : gD.ticker) e = {-1, 0, 0};
    for (ApproachQueue& q : gD.approachQueue) q = {-1, -1};
    for (LabelTrain& l : gD.labelTrain) l = {-1, -1};
    for (auto& board : gD.boardState) {
        // Train words 0, 2 and 4 (current, next, third) take -1 for no train; the roll timer and
        // mark take 0.
        const int16_t empty[6] = {-1, 0, -1, 0, -1, 0};
        std::memcpy(board, empty, sizeof board);
    }
    std::memset(gD.labelText, 0, sizeof gD.labelText);
    std::memset(gD.boardText, 0, sizeof gD.boardText);
    for (int16_t& r : gD.platformRequest) r = -1;
    for (int16_t& t : gD.trackTimer) t = 0;
    gD.selection = -1;
    return 0;
}
