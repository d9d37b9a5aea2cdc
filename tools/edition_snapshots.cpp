// VdEditionSnapshots: the data-generation tool's own run, headless, with its snapshots U1..U6 written at
// the editions' start times instead of the tool's (U0 at the start of the day as always). Run under the
// tool's era name (Vd2023vDataGen) in a folder of its own; VdSnapshotConvert then turns what it wrote into
// the editions' snapshots, so an edition started at a start time begins at that very minute of the day.
#include "kit/sdl.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "state/build_profile.h"

int main(int, char** argv) {
    selectProfile(Deliverable::DataGen);
    // The three editions offer the same start times.
    setSnapshotMinutes(kBuildProfiles[(int)Deliverable::Ed2023].snapshotStartMinute);
    return WinMain(argv[0]);
}
