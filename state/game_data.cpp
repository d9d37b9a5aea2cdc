// The one game-data record.
#include "state/game_data.h"

#include "state/byte_order.h"

GameData gD;
