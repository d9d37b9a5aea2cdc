// The display tables the simulation fills and the screens draw (track labels, boards, ticker, approach
// queues). Plain data code: no drawing here, so the simulation may link it.
#pragma once

#include <cstdint>

// The latest departure or arrival minute posted to the ticker; not saved.
extern int16_t lastEventMinute;
