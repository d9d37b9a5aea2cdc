// The event ticker on the panel: the lines age as they are drawn.
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/panel_draw.h"
#include "shell/start_pictures.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "tables/display_tables.h"

namespace {

constexpr int kShownLines = 7;
constexpr int kLineHeight = 18;

}  // namespace

int drawTicker() {
    const unsigned int departureColour = GetColor(0, 16, 8), arrivalColour = GetColor(16, 48, 224);

    for (TickerEntry& e : gD.ticker)
        if (e.timer > 0) e.timer -= 1;
    const int live = compactTicker();  // the lines that ran out are dropped

    const int x = gD.hdr[kHdrTickerX], y = gD.hdr[kHdrTickerY];
    DrawGraph(x - 4, y - 4, pictureA[kTickerFrameLeft], 1);
    DrawGraph(x + 496, y - 4, pictureA[kTickerFrameRight], 1);

    const int first = live > kShownLines ? live - kShownLines : 0;
    for (int i = first, j = 0; i < live; ++i, ++j) {
        char text[sizeof gD.tickerText[i] + 1];
        const unsigned int colour = gD.ticker[i].kind == 1 ? arrivalColour : departureColour;
        // A line that ends inside its field is drawn from the field; only a full one is copied to end it.
        const char* line = std::memchr(gD.tickerText[i], '\0', sizeof gD.tickerText[i]) ? gD.tickerText[i]
                                                                                       : recordText(gD.tickerText[i], text);
        DrawStringToHandle(x + 8, y + 2 + kLineHeight * j, line, colour, fontHandle[2]);
    }
    return 0;
}
