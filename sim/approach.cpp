// The approach queues of the outside lines.
#include "sim/approach.h"

#include "state/game_data.h"

int enqueueApproach(int16_t train, int16_t line) {
    if (line < 20 || line > 29 || train < 0) return -8;
    ApproachQueue& q = gD.approachQueue[line - 20];
    // A train that already holds a place returns 0 without taking the other place, so repeated
    // calls for one train never fill both places.
    if (q.current == -1 || q.current == train) {
        q.current = train;
        return 0;
    }
    if (q.waiting == -1 || q.waiting == train) {
        q.waiting = train;
        return 0;
    }
    return -1;
}

int dequeueApproach(int16_t train, int16_t line) {
    if (line >= 91) {
        // In every queue where the train is current, the waiting train moves up. The train is also
        // dropped from any waiting place.
        for (ApproachQueue& q : gD.approachQueue) {
            if (q.current == train) {
                q.current = q.waiting;
                q.waiting = -1;
            }
            if (q.waiting == train) q.waiting = -1;
        }
        return 0;
    }
    if (line < 20 || line > 29) return -8;
    ApproachQueue& q = gD.approachQueue[line - 20];
    // A negative train pops whichever train holds the current place.
    if (train < 0 || q.current == train) {
        q.current = q.waiting;
        q.waiting = -1;
        return 0;
    }
    if (q.waiting == train) {
        q.waiting = -1;
        return 0;
    }
    return -1;
}
