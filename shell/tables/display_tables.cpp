// The display tables' state outside gD.
#include "shell/tables/display_tables.h"

int16_t lastEventMinute = 0;
