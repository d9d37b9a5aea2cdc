// The coded values that the records hold (train states, locations and the special destinations,
// formation codes, run modes, node states, held minutes) and the small predicates over them. Every
// comparison of such a code in the game goes through a name from here, so that a rule is written once.
#pragma once

#include <cstdint>

// ---- TrainRecord::state ----
constexpr int16_t kTrainFree = -1;              // the record holds no train
constexpr int16_t kTrainNotAppeared = 0;
constexpr int16_t kTrainOnRoute = 1;            // running on a normal route
constexpr int16_t kTrainOnShuntRoute = 2;       // running on a shunting route
constexpr int16_t kTrainAppeared = 3;
constexpr int16_t kTrainHalted = 5;             // no route can be built, or it waits for the player's platform
constexpr int16_t kTrainAwaitingCoupling = 6;   // standing to be coupled
constexpr int16_t kTrainAtHomeSignal = 7;
constexpr int16_t kTrainFirstMove = 8;
constexpr int16_t kTrainMoving = 9;
constexpr int16_t kTrainAwaitingPartner = 10;
constexpr int16_t kTrainAwaitingDeparture = 11;  // at a platform, waiting for its departure route
constexpr int16_t kTrainAwaitingShunt = 12;      // waiting for a shunting route
constexpr int16_t kTrainShuntingToPlatform = 13; // shunting to its partner's or the chosen platform
constexpr int16_t kTrainFinished = 21;
// A loaded record whose state lies outside kTrainFree..kTrainStateCheckLimit is damaged.
constexpr int16_t kTrainStateCheckLimit = 256;

// Running states: the train moves on its route this tick (and reserves the route ahead).
inline int isMoving(int state) {
    return state == kTrainOnRoute || state == kTrainOnShuntRoute || state == kTrainFirstMove || state == kTrainMoving;
}
// The two states of a train whose route has been set and is being run (normal or shunting).
inline int isOnRoute(int state) { return state == kTrainOnRoute || state == kTrainOnShuntRoute; }
// The states of a train that stands on the track (painted before the movement phase).
inline int isStanding(int state) {
    switch (state) {
        case kTrainAppeared: case kTrainHalted: case kTrainAwaitingCoupling: case kTrainAtHomeSignal:
        case kTrainAwaitingPartner: case kTrainAwaitingDeparture: case kTrainAwaitingShunt:
        case kTrainShuntingToPlatform: case kTrainFinished:
            return 1;
        default:
            return 0;
    }
}
// A train still to be handled: neither a free record nor finished.
inline int isActiveState(int state) { return state != kTrainFree && state != kTrainFinished; }
inline int trainStateInRange(int state) { return state >= kTrainFree && state <= kTrainStateCheckLimit; }

// ---- LocationCode ----
// 1 to 11 platforms, 12 to 19 station tracks, 20 to 29 lines outside the station.
constexpr int16_t kFirstPlatform = 1;
constexpr int16_t kLastPlatform = 11;
constexpr int16_t kFirstStationTrack = 12;
constexpr int16_t kLastStationTrack = 19;
constexpr int16_t kFirstLine = 20;
constexpr int16_t kLastLine = 29;
// As a destination (and in the via list): the program chooses a free platform, the player chooses.
constexpr int16_t kChooseFree = 255;
constexpr int16_t kPlayerChooses = 256;
// In a via list: the place where the train stands now, and the work done again where it stands.
constexpr int16_t kViaSamePlace = 254;
constexpr int16_t kViaReprocessHere = 253;
// Via entry 22 holds kShuntingPermitted when the player may send the train to a station track.
constexpr int kViaShuntPermit = 22;
constexpr int16_t kShuntingPermitted = 51;
// A destination, planned platform or via entry above this is the platform where the train numbered
// value - kPartnerBase stands.
constexpr int16_t kPartnerBase = 10000;
// A deadhead ("回") train runs under its number plus this.
constexpr int16_t kDeadheadNumberOffset = 10000;

inline int isPlatform(int location) { return location >= kFirstPlatform && location <= kLastPlatform; }
// The location rows 0 to the last platform. Several rules count row 0 with the platforms (a
// destination still 0, the reset value, takes the platform rules there); they use this.
inline int isPlatformRow(int location) { return location >= 0 && location <= kLastPlatform; }
inline int isStationTrack(int location) { return location >= kFirstStationTrack && location <= kLastStationTrack; }
inline int isOutsideLine(int location) { return location >= kFirstLine && location <= kLastLine; }
inline int isPartnerRef(int value) { return value > kPartnerBase; }
inline int partnerNumberOf(int value) { return value - kPartnerBase; }
inline int16_t partnerRef(int trainNo) { return (int16_t)(trainNo + kPartnerBase); }

// ---- TrainRecord::formation ----
constexpr uint8_t kNoCar = 0;
constexpr uint8_t kUnknownVehicle = 255;  // a car of no known vehicle
constexpr int kFirstVehicle = 1;
constexpr int kLastVehicle = 199;

// A car of a known vehicle (also the node states 1..199: a car stands on the node).
inline int isRealCar(int code) { return code >= kFirstVehicle && code <= kLastVehicle; }

// ---- TrainRecord::activateMinute ----
constexpr int16_t kHeldMinute = 7200;     // the departure is held by the player
constexpr int16_t kInvalidMinute = 14400;  // the record is invalid and never becomes active

inline int isHeld(int activateMinute) { return activateMinute == kHeldMinute; }

// ---- TrainRecord::arrivalWork and viaExtra: the work code R F P c as one number ----
constexpr int16_t kWorkReverse = 10000;  // R: the train turns round after its work
constexpr int16_t kWorkStay = 1000;      // F: a train split off stands to be coupled
constexpr int16_t kWorkPartial = 100;    // P: cars go to the train in front
constexpr int16_t kWorkNone = 999;

// Works that leave a train free to be sent to a station track: none, or finishing, either with a turn.
inline int isShuntFreeWork(int work) {
    return work == 0 || work == 3 || work == kWorkReverse || work == kWorkReverse + 3;
}

// ---- TrainRecord::category ----
// A category of kStandInCategory or more marks a train that stands in for a category-9 train (the
// same category letters with this added); it is dropped once the category-9 train is placed.
constexpr int32_t kStandInCategory = 10000;

// ---- GameConfig::runFlg ----
constexpr int16_t kRunAuto1 = 0;            // "自動１"
constexpr int16_t kRunAuto2 = 1;            // "自動２"
constexpr int16_t kRunAuto2Recovery = 2;    // "自動２" with delay recovery
constexpr int16_t kRunManual = 3;           // "手動"
constexpr int16_t kRunManualRecovery = 4;   // "手動" with delay recovery

inline int isManualMode(int runFlg) { return runFlg == kRunManual || runFlg == kRunManualRecovery; }
// The second automatic mode, where the program chooses every platform.
inline int isAuto2Mode(int runFlg) { return runFlg == kRunAuto2 || runFlg == kRunAuto2Recovery; }
inline int isAutoMode(int runFlg) { return runFlg >= kRunAuto1 && runFlg <= kRunAuto2Recovery; }
inline int isRecoveryMode(int runFlg) { return runFlg == kRunAuto2Recovery || runFlg == kRunManualRecovery; }

// ---- gD.nodeState ----
constexpr int16_t kNodeFree = 0;
// 1..199: a car stands on the node (its vehicle code, isRealCar).
constexpr int16_t kNodeMarkMovingMinus = 201;   // route marks by state class, direction -1 ...
constexpr int16_t kNodeMarkWaitingMinus = 202;
constexpr int16_t kNodeMarkHaltedMinus = 203;
constexpr int16_t kNodeMarkMovingPlus = 204;    // ... and direction +1
constexpr int16_t kNodeMarkWaitingPlus = 205;
constexpr int16_t kNodeMarkHaltedPlus = 206;
constexpr int16_t kNodeClosedFirst = 241;       // 241..245: the glyph of a closed platform
constexpr int16_t kNodeReservedAhead = 251;     // a moving train's route ahead of its tail
constexpr int16_t kNodeReservedBehind = 252;    // from its tail back towards its home signal
constexpr int16_t kNodePassable = 253;          // reserved but passable
constexpr int16_t kNodeLocked = 254;            // locked by the lock database
constexpr int16_t kNodeLockedToo = 255;         // treated like 254; nothing writes it
constexpr int16_t kNodeHoldBase = 10000;        // above: a timed hold that counts down to this value

inline int isNodeHold(int nodeState) { return nodeState > kNodeHoldBase; }
inline int isNodeReservation(int nodeState) { return nodeState >= kNodeReservedAhead && nodeState <= kNodeLocked; }
