// Rules on a train's type marks and onward exits that route setting and the platform admission rule
// share.
#pragma once

#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/train_record.h"

// Single car, freight or test run: these go where passenger trains may not.
inline int isSpecialType(const TrainRecord& t) {
    return textIs(t.inTypeName, "単") || textIs(t.inTypeName, "貨") || textIs(t.inTypeName, "試");
}

// A deadhead that stays a deadhead.
inline int isStayingDeadhead(const TrainRecord& t) { return textIs(t.inTypeName, "回") && textIs(t.outTypeName, "回"); }

// Trains from an outside line that need not fit the platform: the special types, and deadheads that
// stay deadheads or still have via steps to make.
inline int isExemptFromPlatformLength(const TrainRecord& t) {
    return isSpecialType(t) ||
           (textIs(t.inTypeName, "回") && (textIs(t.outTypeName, "回") || viaAt(t, t.trViaP) != -1));
}

// 1 when the value stands among entries 0..last of the candidate list of location c.
inline int inCandidates(int c, int value, int last) {
    if (!validLocation(c)) return 0;
    for (int k = 0; k <= last && k < 14; ++k) {
        if (gD.rosenNext[c][k] == value) return 1;
    }
    return 0;
}

// 1 when the location stands in the candidate list of `from` (entries 0..13, up to the first -1).
inline int isCandidateOf(int from, int location) {
    if (!validLocation(from)) return 0;
    for (int k = 0; k < 14; ++k) {
        int c = gD.rosenNext[from][k];
        if (c == -1) return 0;
        if (c == location) return 1;
    }
    return 0;
}

// The train's next exit (the via at its pointer, else its exit line) and the first entry of its
// second via list can be reached from location c: each must stand among entries 0..12 of c's list.
inline int exitsReachableFrom(const TrainRecord& t, int c) {
    int via = viaAt(t, t.trViaP);
    int e = 30;
    if (via != -1 && via < 30) e = via;
    else if (t.exitLine < 30) e = t.exitLine;
    if (e < 30 && !inCandidates(c, e, 12)) return 0;
    if (t.bVia[0] != -1 && t.bVia[0] < 30 && !inCandidates(c, t.bVia[0], 12)) return 0;
    return 1;
}
