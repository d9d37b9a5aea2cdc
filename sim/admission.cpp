// The platform admission rule for the player's choice of a platform or station track.
#include "sim/admission.h"

#include "sim/train_rules.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// The answer of the last step, reached only with the second-choice answer of the manual modes.
int secondChoice(const TrainRecord& t, int16_t p, int r) {
    // Only the second-choice answer 1 is examined; 0 and -1 pass through unchanged.
    if (r != 1) return r;
    int freeType = textIs(t.inTypeName, "単") || textIs(t.inTypeName, "貨") || textIs(t.inTypeName, "試") ||
                   textIs(t.inTypeName, "附") || textIs(t.inTypeName, "回");
    if (t.location > 20 && !freeType && !textIs(t.inDestination, "当駅止まり")) r = -1;
    // This test can also restore 1 to a train that the line above refused: without shunt
    // permission, the current via step alone decides.
    if (t.via[kViaShuntPermit] != kShuntingPermitted) {
        r = -1;
        int16_t via = viaAt(t, t.trViaP);
        if (via == 12 || (via == 13 && p != 1)) r = 1;
    }
    return r;
}

}  // namespace

int canEnterPlatform(int16_t train, int16_t p) {
    // Both indices are checked before trainTable or the gD arrays are read with them.
    if (!validTrain(train) || !validLocation(p)) return -1;
    const TrainRecord& t = trainTable[train];
    if (!validLocation(t.location)) return -1;
    if (!isCandidateOf(t.location, p) || t.cars > gD.rosenLength[p]) return -1;

    int deadheadToTrack = isManualMode(gC.runFlg) && gD.bansenKind[p] <= 0 && textIs(t.inTypeName, "回") && textEmpty(t.inName);
    // From an outside line (above 20) to a location below 20, the location's bansenKind must cover
    // the car count unless the train is exempt.
    if (t.location > 20 && p < 20) {
        int exempt = textIs(t.inTypeName, "単") || textIs(t.inTypeName, "貨") ||
                     (textIs(t.inTypeName, "試") && textIs(t.outTypeName, "試")) ||
                     (textIs(t.inTypeName, "回") && (textIs(t.outTypeName, "回") || viaAt(t, t.trViaP) != -1));
        if (!exempt && !deadheadToTrack && gD.bansenKind[p] < t.cars) return -1;
    }

    // Outside the manual modes r is -1, so secondChoice returns -1 at once.
    int r = isManualMode(gC.runFlg) ? 1 : -1;
    if (t.location > lastPlatform && !exitsReachableFrom(t, p)) return secondChoice(t, p, r);

    int typeAllowed = textIs(t.inTypeName, "単") || textIs(t.inTypeName, "貨") || textIs(t.inTypeName, "附") ||
                      (textIs(t.inTypeName, "試") && textIs(t.outTypeName, "試")) ||
                      (textIs(t.inTypeName, "回") && (textIs(t.outTypeName, "回") || viaAt(t, t.trViaP) != -1)) ||
                      gD.bansenKind[p] > 0 || t.location <= 20;
    if (typeAllowed) return 0;
    // A passenger train from an outside line to a location without a platform.
    if (isManualMode(gC.runFlg) && textIs(t.inTypeName, "回") && textEmpty(t.inName)) return secondChoice(t, p, 1);
    return -1;
}
