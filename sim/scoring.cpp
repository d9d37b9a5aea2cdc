// Scoring of arrivals and departures: punctuality, platform and connection points, the punctuality
// and per-platform statistics, and the on-time streak of the delay-recovery games.
#include "sim/scoring.h"

#include "sim/census.h"
#include "sim/occupancy.h"
#include "state/bounds.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

ScorePopup scorePopup[kLocations][2];

namespace {

// Columns: point class 0 to 3.
constexpr int16_t kDelayPoints[6][4] = {
    {150, 130, 100, 90}, {135, 117, 90, 81}, {90, 78, 65, 59}, {53, 46, 40, 36}, {30, 26, 20, 18}, {10, 10, 10, 9},
};
constexpr int16_t kSamePlatformArrival[4] = {50, 50, 50, 10};
constexpr int16_t kSameGroupArrival[4] = {40, 40, 40, 8};
constexpr int16_t kSamePlatformDeparture[4] = {100, 100, 100, 10};
constexpr int16_t kSameGroupDeparture[4] = {75, 75, 75, 8};
constexpr int16_t kNeighbourGroup[4] = {10, 10, 10, 5};
constexpr int16_t kConnectionKept[4] = {200, 200, 200, 0};
constexpr int16_t kSpecialConnectionKept[4] = {1000, 1000, 1000, 0};

constexpr int kStatsPlatforms = 12;
constexpr int kStreakGoal = 16;
constexpr int kAfterMidnight = 1440;

int32_t& scoreTotal(int k) { return gD.hdr[kHdrScore + k]; }

// The platform group of a location from a record (planned platforms); 0 (no group) outside the table.
int groupOf(int location) {
    if (!inRange(location, kLocations, "番線")) return 0;
    return gD.rosenStart[location];
}

void addPoints(int points, int part, int& p) {
    p += points;
    scoreTotal(0) += points;
    scoreTotal(part) += points;
}

// Punctuality and platform points, shared by both events; the rating r is only logged.
void addPunctualityAndPlatform(int t, int delay, int planned, int actual, const int16_t* same, const int16_t* group,
                               int& p, int& r) {
    if (delay < 6) {
        addPoints(kDelayPoints[delay][t], 1, p);
        r += 6 - delay;
    }
    if (planned == actual) {
        addPoints(same[t], 2, p);
        r += 5;
        return;
    }
    int plannedGroup = groupOf(planned);
    if (plannedGroup <= 0) return;
    int actualGroup = groupOf(actual);
    if (plannedGroup == actualGroup) {
        addPoints(group[t], 2, p);
        r += 3;
    } else if (plannedGroup - actualGroup == 1 || actualGroup - plannedGroup == 1) {
        addPoints(kNeighbourGroup[t], 2, p);
        r += 1;
    }
}

void showPopup(int location, int direction, int points, int16_t node) {
    if (!inRange(location, kLocations, "得点表示位置")) return;
    scorePopup[location][direction > 0 ? 1 : 0] = {(int16_t)points, kScorePopupTicks, node};
}

void reachRecovery(int minute, const char* tag) {
    gD.recoveryTime = minute;
    putLog("%02d:%02d ＊＊＊＊＊ 遅延回復達成%s ＊＊＊＊＊", minute / 60, minute % 60, tag);
}

// The streak after a punctual event, or its end after a late one. `runningLimit` is the most running
// trains with which the day's last event still reaches the goal.
void countStreak(int delay, int eventMinute, int runningLimit, const char* firstTag, const char* lastTag) {
    if (delay >= 2) {
        gD.onTimeStreak = 0;
        return;
    }
    gD.onTimeStreak += 1;
    if (gD.recoveryTime == 0 && gD.onTimeStreak >= kStreakGoal) reachRecovery(eventMinute, firstTag);
    if (gD.clockMinute > kAfterMidnight && gD.recoveryTime == 0 && gD.onTimeStreak > 0 &&
        countRunningTrains() <= runningLimit)
        reachRecovery(eventMinute, lastTag);
}

// One event in the punctuality statistics and in the platform's row (`column` its first column: 0
// arrivals, 10 departures).
void countStatistics(int type, int delay, uint16_t number, int platform, int column) {
    int k = statisticsClass(type);
    if (k < 0) return;
    if (delay > gC.amaiFlg) {
        int row = delay <= 5 ? 1 : 3;
        gD.scoreCount[row][k] += 1;
        gD.scoreCount[row][4] += 1;
        gD.scoreCount[row + 1][k] += delay;
        gD.scoreCount[row + 1][4] += delay;
    } else {
        gD.scoreCount[0][k] += 1;
        gD.scoreCount[0][4] += 1;
        gD.scoreCount[5][k] += delay;
        gD.scoreCount[5][4] += delay;
    }
    if (!inRange(platform, kStatsPlatforms, "番線統計")) return;
    int x = number % 10000 > 6000 ? 1 : 0;
    gD.platformStats[platform][column + k * 2 + x] += 1;
    gD.platformStats[platform][column + 8 + x] += 1;
}

}  // namespace

void clearScorePopups() {
    for (auto& location : scorePopup) {
        for (ScorePopup& p : location) p = {0, 0, 0};
    }
}

int scoringOn() {
    int edition = timetableYear >= 2023 && userDataBuild == 0;
    if (!edition && xScore != 1) return 0;
    return !isRecoveryMode(gC.runFlg);
}

int recoveryMode() { return isRecoveryMode(gC.runFlg); }

int pointClass(int type) {
    switch (type) {
        case 2: case 3: return 0;
        case 1: case 8: case 11: case 14: return 1;
        case 0: case 10: return 2;
        default: return 3;
    }
}

int statisticsClass(int type) {
    if (!inRange(type, 16, "種別")) return -1;
    int k = gD.shubetsuTable[type].typeAttrA;
    return k >= 0 && k <= 3 ? k : -1;
}

void scoreArrival(int16_t i, int delay) {
    if (!validTrain(i)) return;
    TrainRecord& t = trainTable[i];
    if (delay < 0) delay = 0;
    if (scoringOn()) {
        int cls = pointClass(t.inType);
        int p = 0, r = 0;
        addPunctualityAndPlatform(cls, delay, t.inPlatform, t.destination, kSamePlatformArrival, kSameGroupArrival, p,
                                  r);
        if (p > 0) {
            // The train has not yet taken its new place: the pop-up shows where it came in.
            showPopup(t.location, t.direction, p, t.tailNode);
            putTrainLog(i, "◎ 【到着時得点加算】＋%d (%d) -> %d", p, r, (int)scoreTotal(0));
        }
    }
    if (recoveryMode()) {
        countStreak(delay, t.actualMinute, 0, "(a1)", "(a2)");
        delay = t.actualMinute - t.schedArrival - t.entryDelay;
    }
    countStatistics(t.inType, delay, (uint16_t)t.inNumber, t.destination, 0);
}

void scoreDeparture(int16_t i, int delay, int connectionKind) {
    if (!validTrain(i)) return;
    TrainRecord& t = trainTable[i];
    if (delay < 0) delay = 0;
    if (scoringOn()) {
        int cls = pointClass(t.outType);
        int p = 0, r = 0;
        addPunctualityAndPlatform(cls, delay, t.outPlatform, t.location, kSamePlatformDeparture, kSameGroupDeparture,
                                  p, r);
        if (connectionKind == 1) {
            addPoints(kConnectionKept[cls], 3, p);
            r += 5;
        } else if (connectionKind == 2) {
            addPoints(kSpecialConnectionKept[cls], 3, p);
            r += 25;
        }
        if (p > 0) {
            showPopup(t.location, t.direction, p, t.tailNode);
            putTrainLog(i, "◎ 【出発時得点加算】＋%d (%d) -> %d", p, r, (int)scoreTotal(0));
        }
    }
    if (recoveryMode()) {
        // The leaving train itself still counts as running.
        countStreak(delay, gD.clockMinute, 1, "(d1)", "(d2)");
        // A train that stood here from before 04:00, or never arrived, was late only by what the
        // delayed start of the game made it; one due after the start was not made late by it.
        if (t.actualMinute < 240) {
            int startDelay = gC.chienTime - t.schedDeparture;
            t.entryDelay = (int16_t)(startDelay > 0 ? startDelay : 0);
        }
        delay = t.routeMinute - t.schedDeparture - t.entryDelay;
    }
    countStatistics(t.outType, delay, (uint16_t)t.outNumber, t.location, 10);
}

void checkRecoveryAtEndCount(int endCounter) {
    if (!recoveryMode()) return;
    if (endCounter <= 5 || endCounter % 10 != 0) return;
    if (gD.clockMinute > kAfterMidnight && gD.recoveryTime == 0 && gD.onTimeStreak > 0 && countRunningTrains() <= 1)
        reachRecovery(gD.clockMinute, "（ex1）");
    if (timetableYear == 2019 && (gD.clockMinute == 1496 || gD.clockMinute == 1497) && gD.recoveryTime == 0 &&
        gD.onTimeStreak > 0)
        reachRecovery(gD.clockMinute, "（ex2）");
}

void breakStreakOnLateDepartures() {
    if (gD.onTimeStreak > 0 && countLateDepartures() < 0) gD.onTimeStreak = 0;
}
