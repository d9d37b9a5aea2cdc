// Scripted title-menu players.
#include "tests/support/title_script.h"

#include "kit/kit.h"
#include "kit/null.h"

namespace {

// One press every four frames from `start`: three keys from 20 give frames 20, 24 and 28.
std::vector<std::pair<int, int>> keyFrames(const std::vector<int>& keyCodes, int start) {
    std::vector<std::pair<int, int>> frames;
    int frame = start;
    for (int code : keyCodes) {
        frames.push_back({frame, code});
        frame += 4;
    }
    return frames;
}

const std::vector<int> kQuitKeys = {KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_RETURN};

}  // namespace

void queueTitleKeys(const std::vector<int>& keyCodes, int startInFrames) {
    // Frames count from the flips so far, so keys fall after the current screen whenever this is
    // called; each key is released two frames after its press.
    for (auto [frame, code] : keyFrames(keyCodes, nullFrameCount() + startInFrames)) {
        nullQueueInput({frame, kNullKeyDown, code, 0, 0});
        nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
    }
}

void queueTitleStart() { queueTitleKeys({KEY_INPUT_RETURN}); }
void queueTitleQuit() { queueTitleKeys(kQuitKeys); }

// Fixed from frame 20, as a program started fresh begins at 0: the first key gives "20 keydown
// <code>" and "22 keyup <code>".
std::string titleQuitScript() {
    std::string script;
    for (auto [frame, code] : keyFrames(kQuitKeys, 20)) {
        script += std::to_string(frame) + " keydown " + std::to_string(code) + "\n";
        script += std::to_string(frame + 2) + " keyup " + std::to_string(code) + "\n";
    }
    return script;
}
