// The drawing of the display tables on the game panel, once per drawing tick in the game loop's order:
// location panels, ticker, approach panels, boards. Several of them also move the game on as they
// draw (the ticker ages its lines, the boards run their rolls and marks, the panels keep the platform
// requests current), so they run whole under the headless kit too. Main thread.
#pragma once

// Track labels beside the platforms and the station-track panels; keeps platformRequest of the
// trains on station tracks current and turns a label's status code 0 or above 30 into 6. Always 0.
int drawPlatformPanels();
// Ages the ticker lines (a line lives 900 drawing ticks), then draws the frame and the newest seven
// lines. Always 0.
int drawTicker();
// The approach panels of the outside lines: moves a waiting train up to an empty current place, keeps
// platformRequest of approaching trains current, ends the on-time streak while a train more than a
// minute late is shown. Always 0.
int drawApproachPanels();
// The departure boards: highlights and marks, the overlay, the lines; counts the marks up and runs
// the rolls (a roll of 30 drawing ticks moves the lines up). Always 0.
int drawBoards();
