// Programs built without the SDL backend always run headless.
#include "kit/sdl.h"

void useSdlBackendIfPossible() {}
