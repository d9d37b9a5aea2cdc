// Programs with a window call this once at the start of main: it makes the SDL backend available to
// the kit, which then uses it when a display is there (VD_KIT=null forces headless).
#pragma once

void useSdlBackendIfPossible();
