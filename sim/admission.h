// The platform admission rule: may a waiting train go to the location the player chose?
#pragma once

#include <cstdint>

// 0 the train may go to p; 1 it may go there as a second choice (manual modes only); -1 refused.
// No side effects.
int canEnterPlatform(int16_t train, int16_t p);
