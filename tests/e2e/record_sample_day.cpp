// Records the sample station's operating day as a player works it in the manual mode, through the real
// input path of the 2023 edition on the headless kit: START on the title, every train that asks for
// its platform chosen by a click on its panel and a click on its planned platform's board (a train
// bound to couple names its partner and finds it without the player; the recorder sees the coupling
// happen), a departure held and released from the instruction box, a train moved to a station track by an instruction button, and at the end
// the operation log saved from the result screen into slot 1. The log is copied to the file named on
// the command line; the replay test then plays it back.
//
//   e2e_record_sample_day <operation-log file to write>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit.h"
#include "shell/instr_buttons.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "sim/occupancy.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"

namespace {

constexpr int kGiveUpFrame = 400000;
// The instruction box's departure-hold and cancel buttons (centres).
constexpr int kHoldX = 994 + 48, kHoldY = 778 + 18, kCancelX = 1100 + 48, kCancelY = 778 + 18;

struct Recorder {
    e2e::Hands hands;
    int started = 0, manual = -1;
    int assigned = 0, moved = 0, held = 0, released = 0;
    // The train the player holds, its platform and the minute it was held; -1 none.
    int heldTrain = -1, heldAt = -1, heldMinute = 0;
    // An instruction under way: 1 a standing train was clicked to hold or move it, 2 to release it.
    int instruct = 0, instructTrain = -1, instructPlatform = -1, instructFrame = 0;
    int resultFrame = -1, logSaved = 0;
    int coupled = 0;
    int asked[kTrainTableSize] = {};
    int16_t length[kTrainTableSize] = {};

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        if (!started) {
            if (programPhase == 1 && titleMenu.frame > 5) {
                hands.key(f, KEY_INPUT_RETURN);  // START with the options the menu opens with
                started = 1;
            }
            return 0;
        }
        if (e2e::onResultScreen()) return resultScreen(f);
        if (!e2e::inGame()) return 0;
        seeCouplings();
        if (manual < 0) manual = gC.runFlg == 3 ? 1 : 0;
        if (instruct) return instruction(f);
        if (gD.selection >= 0) return choosePlatform(f);
        if (e2e::clickWaitingTrain(hands, f)) return 0;
        return extras(f);
    }

    // A coupling: a train in play that has gained cars since the frame before.
    void seeCouplings() {
        for (int i = 0; i < gD.trainCount && i < kTrainTableSize; ++i) {
            const TrainRecord& t = trainTable[i];
            int16_t now = t.state > 0 ? t.trainLength : 0;
            if (length[i] > 0 && now > length[i]) coupled += 1;
            length[i] = now;
        }
    }

    // The train of the selected location goes to its timetable's platform, or else to the first
    // platform it may enter. A train that asks again (its route could not be built) is offered the next
    // one.
    int choosePlatform(int f) {
        int t = gD.platformRequest[gD.selection];
        if (t < 0 || t >= kTrainTableSize) return 0;
        const TrainRecord& train = trainTable[t];
        int order[16], n = 0;
        if (train.inPlatform >= 1 && train.inPlatform <= lastPlatform) order[n++] = train.inPlatform;
        for (int p = 1; p <= lastPlatform && n < 16; ++p) order[n++] = p;
        int admissible[16], m = 0;
        for (int i = 0; i < n; ++i) {
            int p = order[i];
            if (gD.trackTimer[p] != 200 && gD.trackTimer[p] != 210) continue;
            int seen = 0;
            for (int j = 0; j < m; ++j) seen |= admissible[j] == p;
            if (!seen) admissible[m++] = p;
        }
        if (m == 0) return 0;  // nothing free yet: the train waits
        int attempt = asked[t]++;
        int want = admissible[attempt % m];
        int x = 0, y = 0;
        e2e::locationCentre(want, &x, &y);
        hands.click(f, x, y);
        assigned += 1;
        return 0;
    }

    // A train standing at platform p that leaves a few minutes from now.
    int standingTrain(int* platform) {
        for (int p = 1; p <= lastPlatform; ++p) {
            if (gD.trackTimer[p] != 0) continue;
            int t = findStandingTrain((int16_t)p);
            if (t < 0 || trainTable[t].state != 11) continue;
            if (trainTable[t].activateMinute < gD.clockMinute + 3 || isHeld(trainTable[t].activateMinute)) continue;
            *platform = p;
            return t;
        }
        return -1;
    }

    void select(int f, int kind, int t, int p) {
        int x = 0, y = 0;
        e2e::locationCentre(p, &x, &y);
        hands.click(f, x, y);
        instruct = kind;
        instructTrain = t;
        instructPlatform = p;
        instructFrame = f;
    }

    int extras(int f) {
        if (gD.clockMinute < 6 * 60) return 0;
        if (heldTrain >= 0 && gD.clockMinute >= heldMinute + 3) {
            if (findStandingTrain((int16_t)heldAt) == heldTrain) select(f, 2, heldTrain, heldAt);
            else heldTrain = -1;
            return 0;
        }
        if (held && moved) return 0;
        if (heldTrain >= 0) return 0;
        // Try a train now and then, not on every frame.
        if (gD.clockMinute % 7 != 0 || gD.clockTick != 3) return 0;
        int p = -1;
        int t = standingTrain(&p);
        if (t >= 0) select(f, 1, t, p);
        return 0;
    }

    // The instruction box is up for the selected train: move it, hold it, release it or cancel.
    int instruction(int f) {
        int kind = instruct;
        instruct = 0;
        if (gD.selection != -100 - instructTrain) return 0;  // the click did not select the train
        if (kind == 2) {
            hands.click(f, kHoldX, kHoldY);
            released += 1;
            heldTrain = -1;
            return 0;
        }
        if (!moved) {
            for (int j = 0; j < 8; ++j) {
                if (!instrButton[j].shown || instrButton[j].x < 0) continue;
                hands.click(f, instrButton[j].x + instrButton[j].w / 2, instrButton[j].y + instrButton[j].h / 2);
                moved += 1;
                return 0;
            }
        }
        if (!held) {
            hands.click(f, kHoldX, kHoldY);
            held += 1;
            heldTrain = instructTrain;
            heldAt = instructPlatform;
            heldMinute = gD.clockMinute;
            return 0;
        }
        hands.click(f, kCancelX, kCancelY);
        return 0;
    }

    // The operation log into slot 1, then END.
    int resultScreen(int f) {
        if (resultFrame < 0) resultFrame = f;
        if (f < resultFrame + 30) return 0;
        if (logSaved == 0) {
            hands.click(f, e2e::kSideX, e2e::kSaveLogY);
            logSaved = 1;
        } else if (logSaved == 1) {
            int x = 0, y = 0;
            e2e::listCell(101, &x, &y);
            hands.click(f + 20, x, y);
            logSaved = 2;
        } else if (logSaved == 2) {
            hands.click(f + 20, e2e::kSideX, e2e::kEndY);
            logSaved = 3;
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <operation-log file to write>\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    if (out[0] != '/') out = std::string(getenv("PWD") ? getenv("PWD") : ".") + "/" + out;
    std::string folder = sample::enterPlayCopy("record_sample_day");
    if (folder.empty()) return 1;
    static Recorder recorder;
    int result = sample::play(Deliverable::Ed2023, [](int f) { return recorder.watch(f); });
    std::printf("run result %d in %s; manual mode %d; platforms chosen %d, couplings %d, moved %d, held %d, "
                "released %d; operations recorded %d\n",
                result, folder.c_str(), recorder.manual, recorder.assigned, recorder.coupled, recorder.moved,
                recorder.held, recorder.released, (int)gD.opCount);
    std::string log = e2e::readFile("SaveData/Vd2023LG01.bin");
    if (result != 0 || log.empty() || recorder.manual != 1 || !recorder.moved || !recorder.released ||
        !recorder.coupled) {
        std::fprintf(stderr, "the day was not recorded (see %s/Vd2023x.log)\n", folder.c_str());
        return 1;
    }
    if (e2e::writeFile(out, log) != 0) return 1;
    sample::removePlayCopy(folder);
    std::printf("operation log written to %s\n", out.c_str());
    return 0;
}
