// Fuzz target: the headless kit's input script. A script is taken whole or not at all, and the
// events it queues are played out frame by frame without harm.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterOwnFolder("input_script");
    if (writeNamedFile("input.txt", data, size) != 0) return 0;
    nullResetBackend();
    selectBackend(nullBackend());
    if (nullLoadInputScript("input.txt") == 0) {
        char keys[256];
        // A few frames of the script: keys, the mouse and a close request reach the kit's state.
        for (int frame = 0; frame < 8; ++frame) {
            ScreenFlip();
            GetHitKeyStateAll(keys);
            int x = 0, y = 0;
            GetMousePoint(&x, &y);
            int button = 0, cx = 0, cy = 0, type = 0;
            while (GetMouseInputLog2(&button, &cx, &cy, &type, 1) == 0) {
            }
            ProcessMessage();
        }
    }
    nullResetBackend();
    return 0;
}
