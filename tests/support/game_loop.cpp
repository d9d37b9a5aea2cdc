// Headless clock and minute work around stepSimulation.
#include "tests/support/game_loop.h"

#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/train_record.h"

namespace loop {

std::ostream& operator<<(std::ostream& out, const GameTime& t) {
    return out << t.minute / 60 << ":" << (t.minute % 60 < 10 ? "0" : "") << t.minute % 60 << "(" << t.minute << "-"
               << t.tick << ")";
}

GameTime now() { return {gD.clockMinute, gD.clockTick}; }

int ticksPerMinute() { return 30 + extraTicksPerMinute; }

void countDownMinute() {
    for (RunNumberEntry& e : runNumberTable) {
        if (e.runNo <= 0 || e.state != 2) continue;
        if (e.train < 0 || e.train >= kTrainTableSize) continue;
        TrainRecord& t = trainTable[e.train];
        t.runNoCountdown -= 1;
        if (t.runNoCountdown <= 0) {
            t.runNoCountdown = 0;
            e = {0, 0, 0};
        }
    }
    for (int k = 0; k < kPairEntries; ++k) {
        PairEntry& p = pairTable[k];
        if (p.countdown <= 0) continue;
        p.countdown -= 1;
        int valid = p.arriving >= 0 && p.arriving < kTrainTableSize;
        if (valid) trainTable[p.arriving].pairCountdown = p.countdown;
        if (p.countdown == 0) {
            for (int s = 0; s < 4; ++s) {
                if (gD.hdr[kHdrPairSlot + s] == k) gD.hdr[kHdrPairSlot + s] = 0;
            }
            if (valid) {
                putTrainLog(p.arriving, "△ ペア待機終了 (%d, ホーム:%d)", trainTable[p.arriving].pairIdIn, p.homeGroup);
            }
        }
    }
}

void advanceClock() {
    gD.clockTick = (int16_t)(gD.clockTick + 1);
    if (gD.clockTick >= ticksPerMinute()) {
        gD.clockTick = 0;
        gD.clockMinute = (int16_t)(gD.clockMinute + 1);
        countDownMinute();
    }
}

void stepOnly() { stepSimulation(); }

void runTick() {
    stepSimulation();
    advanceClock();
}

void runTicks(int count) {
    for (int n = 0; n < count; ++n) runTick();
}

void runTo(int minute, int tick) {
    while (gD.clockMinute < minute || (gD.clockMinute == minute && gD.clockTick < tick)) runTick();
}

}  // namespace loop
