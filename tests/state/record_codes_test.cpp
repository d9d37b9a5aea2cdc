// The predicates over the records' coded values: each is checked over a whole range of values against
// the set of codes the record's rules name, so a wrong bound or a missing member shows.
#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "state/record_codes.h"
#include "state/settings.h"

// The codes keep the widths of the record fields they are compared with.
static_assert(std::is_same_v<decltype(kTrainFinished), const int16_t>);
static_assert(std::is_same_v<decltype(kPlayerChooses), const int16_t>);
static_assert(std::is_same_v<decltype(kUnknownVehicle), const uint8_t>);
static_assert(std::is_same_v<decltype(kStandInCategory), const int32_t>);
static_assert(kChooseFree == 255 && kPlayerChooses == 256 && kPartnerBase == 10000);
static_assert(kHeldMinute == 7200 && kInvalidMinute == 14400);

namespace {

// One predicate under test: it is called for every value from `from` to `to` inclusive and must be
// nonzero for exactly the values in members, so each member set must lie inside its range.
struct PredicateCase {
    const char* name;
    int (*predicate)(int);
    std::set<int> members;
    int from, to;  // every value in from..to is tried
};

// Returns the inclusive set from..to; an empty set when from is greater than to.
std::set<int> span(int from, int to) {
    std::set<int> s;
    for (int v = from; v <= to; ++v) s.insert(v);
    return s;
}

// Adapters that give isRealCar and isShuntFreeWork the int(int) signature that PredicateCase's
// function pointer needs.
int isRealCarOf(int code) { return isRealCar(code); }
int isShuntFreeWorkOf(int code) { return isShuntFreeWork(code); }

}  // namespace

TEST(RecordCodes, EachPredicateHoldsForExactlyItsCodes) {
    // The active states are 0..25 without 21; trying from -1 also proves that -1 is not active.
    std::set<int> active = span(0, 25);
    active.erase(21);
    // Each range runs a little past its member set on both sides, so an off-by-one bound fails.
    // For example, trainStateInRange is tried over -3..300, so -3, -2 and 257 must all be refused
    // while -1 and 256 pass.
    const PredicateCase cases[] = {
        {"isMoving", isMoving, {1, 2, 8, 9}, -2, 300},
        {"isOnRoute", isOnRoute, {1, 2}, -2, 300},
        {"isStanding", isStanding, {3, 5, 6, 7, 10, 11, 12, 13, 21}, -2, 300},
        {"isActiveState", isActiveState, active, -1, 25},
        {"trainStateInRange", trainStateInRange, span(-1, 256), -3, 300},
        {"isPlatform", isPlatform, span(1, 11), -2, 300},
        {"isPlatformRow", isPlatformRow, span(0, 11), -2, 300},
        {"isStationTrack", isStationTrack, span(12, 19), -2, 300},
        {"isOutsideLine", isOutsideLine, span(20, 29), -2, 300},
        {"isPartnerRef", isPartnerRef, span(10001, 10100), 9990, 10100},
        {"isRealCar", isRealCarOf, span(1, 199), -1, 256},
        {"isHeld", isHeld, {7200}, 7190, 7210},
        {"isManualMode", isManualMode, {3, 4}, -1, 6},
        {"isAuto2Mode", isAuto2Mode, {1, 2}, -1, 6},
        {"isAutoMode", isAutoMode, {0, 1, 2}, -1, 6},
        {"isRecoveryMode", isRecoveryMode, {2, 4}, -1, 6},
        {"isNodeReservation", isNodeReservation, {251, 252, 253, 254}, 0, 300},
        {"isNodeHold", isNodeHold, span(10001, 10100), 9990, 10100},
        {"isShuntFreeWork", isShuntFreeWorkOf, {0, 3, 10000, 10003}, -1, 10010},
    };
    // Only truth is compared, so a member may yield any nonzero value; the message names the
    // predicate and the failing value.
    for (const PredicateCase& c : cases) {
        for (int v = c.from; v <= c.to; ++v)
            EXPECT_EQ(c.predicate(v) != 0, c.members.count(v) != 0) << c.name << "(" << v << ")";
    }
}

TEST(RecordCodes, LocationClassesCoverEveryLocationOnce) {
    for (int l = 0; l < 30; ++l) {
        // Summing the results also requires each class predicate to return exactly 1 for a member:
        // a return of 2 for a platform would make the sum 2 and fail.
        int classes = isPlatform(l) + isStationTrack(l) + isOutsideLine(l);
        // Location 0 is a platform row but none of the three classes; each of 1..29 falls into
        // exactly one class.
        EXPECT_EQ(classes, l == 0 ? 0 : 1) << l;
    }
    // partnerNumberOf must undo partnerRef.
    EXPECT_EQ(partnerNumberOf(partnerRef(1234)), 1234);
}

TEST(RecordCodes, ClosedPlatformReadsOnlyPlatformFlags) {
    for (int16_t& f : gC.closedPlatform) f = 1;
    // With every flag set, the result must still be 0 for -1, 0 and 12..30, so no flag is read for
    // an index outside the platforms 1..11.
    for (int l = -1; l <= 30; ++l) EXPECT_EQ(isClosedPlatform(l), isPlatform(l)) << l;
    for (int16_t& f : gC.closedPlatform) f = 0;
    // A single flag at index 4 closes only location 4: the flag index is the location number
    // itself.
    gC.closedPlatform[4] = 1;
    for (int l = 0; l <= 11; ++l) EXPECT_EQ(isClosedPlatform(l), l == 4 ? 1 : 0) << l;
    // gC is global state shared with later tests, so the flags are cleared again.
    for (int16_t& f : gC.closedPlatform) f = 0;
}
