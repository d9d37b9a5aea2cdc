// The game clock: ticks and minutes, the minute work on the countdowns, the idle jump, the 28:00 rule
// and the end condition.
#include "sim/game_clock.h"

#include <cstdio>
#include <cstring>

#include "sim/census.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/scoring.h"
#include "sim/step.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"

// Counts the consecutive minute starts at which a train is due but none moves. It is reset when
// that stretch ends or the clock jumps.
int32_t idleMinutes = 0;
int32_t idleTarget = 0;
char idleMessage[64] = "";
// Holds the minutes skipped by the last idle step, and is 0 unless that step jumped.
// advanceGameClock copies it into its result.
int32_t idleJumpMinutes = 0;

namespace {

// The finished state, and the states a finished train takes again at 28:00.
constexpr int16_t kStateFinished = 21;
constexpr int16_t kStateWaitingDeparture = 11;
constexpr int16_t kStateWaitingShunt = 12;
// The via mark of a train that may be moved to a station track, and the category of a train turned
// back at 28:00.
constexpr int16_t kShuntableMark = 51;
constexpr int32_t kCategoryRevived = 10;
// A next appearance further than this after the start of an idle stretch lets the clock jump, and
// the jump stops this many minutes before it.
constexpr int kIdleReach = 25;
constexpr int kIdleLead = 5;
constexpr int kIdleWaitingMinutes = 5;
constexpr int kMinute0415 = 255;

// Only entries in state 2 with a valid train count down. When the train's runNoCountdown reaches
// 0, it is held at 0 and the entry is reset to zeros.
void countDownRunNumbers(int minutes) {
    for (RunNumberEntry& e : runNumberTable) {
        if (e.runNo <= 0 || e.state != 2) continue;
        if (!validTrain(e.train)) continue;
        TrainRecord& t = trainTable[e.train];
        t.runNoCountdown = (int16_t)(t.runNoCountdown - minutes);
        if (t.runNoCountdown <= 0) {
            t.runNoCountdown = 0;
            e = {0, 0, 0};
        }
    }
}

// Countdowns clamp at 0 and are copied to the arriving train. When one reaches 0, every header
// pair slot naming this entry is emptied.
void countDownPairs(int minutes) {
    for (int k = 0; k < kPairEntries; ++k) {
        PairEntry& p = pairTable[k];
        if (p.countdown <= 0) continue;
        int left = p.countdown - minutes;
        p.countdown = (int16_t)(left < 0 ? 0 : left);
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

}  // namespace

int ticksPerMinute() { return 30 + extraTicksPerMinute; }

void resetIdleState() {
    idleMinutes = 0;
    idleTarget = 0;
    idleMessage[0] = '\0';
    idleJumpMinutes = 0;
}

void countDownTimers(int minutes) {
    countDownRunNumbers(minutes);
    countDownPairs(minutes);
}

void updateScoreMark() {
    if (replayState == 1 || replayState == 2) gD.hdr[kHdrScoreMark] = 2;
    else if (gC.runFlg == 0 || gC.runFlg == 1 || gC.runFlg == 2) gD.hdr[kHdrScoreMark] = 1;
}

// Suppose a stretch begins at minute 600 (idleMinutes 1, so the start is 599) with the next train
// due at 640. Since 640 is beyond 599+25, minutes 600 to 604 only show the waiting message. At 605
// (idleMinutes 6) the clock jumps 30 minutes to 635.
IdleResult runIdleStep() {
    idleJumpMinutes = 0;
    int next = getNextAppearanceTime();
    // A result of 0 means a train is moving or at a home signal, and -1 means none is due. Either
    // one ends the stretch.
    if (next <= 0) {
        idleMinutes = 0;
        idleTarget = 0;
        idleMessage[0] = '\0';
        return kIdleEnded;
    }
    idleMinutes += 1;
    if (idleTarget == 0 || next < idleTarget) {
        idleTarget = next;
        // Before 28:00 the target is capped there, so a jump lands five minutes short and the
        // clock reaches 28:00 tick by tick.
        if (gD.clockMinute < kMinute2800 && idleTarget > kMinute2800) idleTarget = kMinute2800;
    }
    if (idleTarget <= gD.clockMinute - idleMinutes + kIdleReach) return kIdleNone;
    if (idleMinutes <= kIdleWaitingMinutes) {
        std::snprintf(idleMessage, sizeof idleMessage, "%s", "　※ しばらく列車が動かないため時刻を少し進めます");
        return kIdleWaiting;
    }
    int jump = idleTarget - gD.clockMinute - kIdleLead;
    gD.clockMinute = (int16_t)(idleTarget - kIdleLead);
    idleMinutes = 0;
    idleTarget = 0;
    putLog("■■■■■ ゲーム内の時刻を %d 分 進めました。", jump);
    std::snprintf(idleMessage, sizeof idleMessage, "　※ ゲーム内の時刻を %d 分 進めました", jump);
    // The waits that run on game minutes lose the minutes jumped as well.
    countDownTimers(jump);
    idleJumpMinutes = jump;
    return kIdleJumped;
}

int advanceClockTick() {
    gD.clockTick = (int16_t)(gD.clockTick + 1);
    // Only the tick that starts a new minute returns 1 and takes one minute off the countdowns.
    if (gD.clockTick < ticksPerMinute()) return 0;
    gD.clockTick = 0;
    gD.clockMinute = (int16_t)(gD.clockMinute + 1);
    countDownTimers(1);
    return 1;
}

ClockAdvance advanceGameClock() {
    ClockAdvance r = {0, kIdleNone, 0};
    r.minuteBegun = advanceClockTick();
    // The score mark and idle step run once per minute, and not at all when dataGenBuild is 1.
    if (!r.minuteBegun || dataGenBuild == 1) return r;
    updateScoreMark();
    r.idle = runIdleStep();
    r.jump = idleJumpMinutes;
    return r;
}

int isReviveMoment() { return gD.clockMinute == kMinute2800 && gD.clockTick == 1; }

int reviveFinishedTrains() {
    int turned = 0;
    int n = trainsInUse();
    for (int i = 0; i < n; ++i) {
        TrainRecord& t = trainTable[i];
        if (t.state != kStateFinished) continue;
        // A train with no via place left gets the shuntable mark and waits to depart. One with
        // places left waits to shunt instead.
        t.state = kStateWaitingDeparture;
        if (viaAt(t, t.trViaP) == -1) t.via[22] = kShuntableMark;
        else t.state = kStateWaitingShunt;
        t.category = kCategoryRevived;
        setTrackLabel((int16_t)i, t.location);
        turned += 1;
    }
    return turned;
}

int endConditionHolds() {
    if (recoveryMode() && gD.recoveryTime != 0 && gD.recoveryTime < gD.clockMinute - 5) return 1;
    if (gD.clockMinute > kMinute2900) return 1;
    return anyTrainWithWork() ? 0 : 1;
}

int endCountdownShown(int count) {
    // Only multiples of 10 from 10 up to below kEndCountdown are shown. A count 10 or 40 below
    // kEndCountdown shows 1 or 2.
    if (count < 6 || count % 10 != 0 || count >= kEndCountdown) return 0;
    return (kEndCountdown - count) / 30 + 1;
}

int resetStatisticsAtDayStart() {
    // Only tick 0 of minute 255 (04:15) clears the score counts, the platform statistics and the
    // four header score words.
    if (gD.clockTick != 0 || gD.clockMinute != kMinute0415) return 0;
    std::memset(gD.scoreCount, 0, sizeof gD.scoreCount);
    std::memset(gD.platformStats, 0, sizeof gD.platformStats);
    for (int k = 0; k < 4; ++k) gD.hdr[kHdrScore + k] = 0;
    return 1;
}
