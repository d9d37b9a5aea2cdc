// The one game-data record.
#include "state/game_data.h"

#include <cstring>

#include "state/byte_order.h"

GameData gD;

void resetGameData() { std::memset(&gD, 0, sizeof gD); }
