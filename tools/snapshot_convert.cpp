// VdSnapshotConvert: turns the data-generation tool's start-time snapshots into the editions' ones, in
// the current folder. Each user\Vd2023UserU<k>.bin (k = 0..6) is read as the user-data runtime reads
// it (its keys and block tags, after the initial-settings file Vd2023b.bin) and written as
// Vd2023eX<k>.bin, Vd2024eX<k>.bin and Vd2025eX<k>.bin with the editions' keys and tags. The editions
// look destination and train names up in the first slots of their name tables only, so the station's
// own names (the user slots from 64 on) are copied there, and every index the snapshot holds into a
// name table (the track labels' and the boards' destinations, the boards' train names, the turnaround
// places of external-turnaround platforms) is pointed at the copy: the editions draw no name of the
// user slots. Destination names go to the slots from 0 on, train names from 1 on: a board draws no
// train name for index 0 (it is what a line without a name holds once a board has been drawn), so
// the first train name there could never be shown.
//
// It also writes world.bin, the game data of U0 as a raw record, from which the build writes the
// editions' initial-settings files.
//
//   VdSnapshotConvert        0 when every snapshot found was converted (and at least one was found)
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// The number of user names of a table that userNamesFirst copies.
int userNameCount(char (*slots)[64]) {
    int users = (int8_t)slots[kUserNameCountSlot][0];
    if (users <= 0) return 0;
    return users > kUserNameCountSlot - 64 ? kUserNameCountSlot - 64 : users;
}

// Where the user names of each table begin once converted.
constexpr int kFirstStationSlot = 0, kFirstTrainNameSlot = 1;

// The user names of a name table (slots 64 on, their number in slot kUserNameCountSlot) into the slots
// from `first` on, which then count as the shipped names (the slots before `first` empty). A table
// without user names stays as it is.
void userNamesFirst(char (*slots)[64], int16_t* shippedCount, int first) {
    int users = userNameCount(slots);
    if (users <= 0) return;
    if (users > 64 - first) users = 64 - first;
    for (int i = 0; i < first; ++i) std::memset(slots[i], 0, sizeof slots[i]);
    for (int i = 0; i < users; ++i) std::memcpy(slots[first + i], slots[64 + i], sizeof slots[i]);
    *shippedCount = (int16_t)(first + users);
}

// An index of a user slot (64 .. 64 + users - 1) becomes the index of the slot its name was copied to;
// every other value (a shipped name, or a code such as 53 shunting, 54 freight, 63 not found, 191 no
// train name, 0 no train name on a drawn board) stays.
template <typename T>
void pointAtCopy(T* index, int users, int first) {
    if (*index >= 64 && *index < 64 + users) *index = (T)(*index - 64 + first);
}

// The indexes into the name tables that gD holds, pointed at the names' copies.
void pointAtConvertedNames(int stationUsers, int trainUsers) {
    for (auto& location : gD.labelText)
        for (TrackLabel& label : location) pointAtCopy(&label.destIndex, stationUsers, kFirstStationSlot);
    for (auto& board : gD.boardText)
        for (BoardSlot& line : board) {
            pointAtCopy(&line.destIndex, stationUsers, kFirstStationSlot);
            pointAtCopy(&line.trainNameIndex, trainUsers, kFirstTrainNameSlot);
        }
    // An external-turnaround platform names its turnaround place by its destination-name index.
    for (int p = 0; p < kLocations; ++p)
        if (gD.bansenKind[p] < -1) pointAtCopy(&gD.rosenHome[p], stationUsers, kFirstStationSlot);
}

}  // namespace

namespace {

int writeWorld(const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    int ok = std::fwrite(&gD, sizeof gD, 1, f) == 1;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

}  // namespace

int main() {
    // The loaders take the train table's lock by name.
    createNamedLock("VU1980TrainDB");
    createNamedLock("DA1980Veduz");
    createNamedLock("VU1980Zaisen");
    loadKeySettings();
    int converted = 0;
    for (int k = 0; k <= 6; ++k) {
        selectProfile(Deliverable::UserData);
        applyBuildProfile();
        // The run prefix of the era-named user-data programs (Vd2023vDataGen, Vd2023vUserData).
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
        setOptionDefaults();
        clearTrainTable();
        // A snapshot's second train block is restored only after an initial-settings file with one.
        if (loadInitFile() != 0) {
            std::fprintf(stderr, "VdSnapshotConvert: %sb.bin does not load\n", productCode);
            return 1;
        }
        restoreTdB();
        char user[4] = {'U', (char)('0' + k), 0};
        int rc = loadSaveData(user);
        if (rc == -1) continue;  // no such snapshot
        if (rc != 0) {
            std::fprintf(stderr, "VdSnapshotConvert: user\\%sU%d.bin is refused (%d)\n", runPrefix, k, rc);
            return 1;
        }
        pointAtConvertedNames(userNameCount(gD.stationName), userNameCount(gD.trainName));
        userNamesFirst(gD.stationName, &gD.stationNameCount, kFirstStationSlot);
        userNamesFirst(gD.trainName, &gD.trainNameCount, kFirstTrainNameSlot);
        // The station as the start of the day holds it, for the editions' initial-settings files: the
        // game describes a start from the platforms of that file before it loads the start's snapshot.
        if (k == 0 && writeWorld("world.bin") != 0) {
            std::fprintf(stderr, "VdSnapshotConvert: world.bin cannot be written\n");
            return 1;
        }
        char edition[4] = {'X', (char)('0' + k), 0};
        for (Deliverable d : {Deliverable::Ed2023, Deliverable::Ed2024, Deliverable::Ed2025}) {
            selectProfile(d);
            applyBuildProfile();
            if (writeSaveData(edition) != 0) {
                std::fprintf(stderr, "VdSnapshotConvert: %seX%d.bin cannot be written\n", productCode, k);
                return 1;
            }
        }
        ++converted;
    }
    if (converted == 0) {
        std::fprintf(stderr, "VdSnapshotConvert: no user snapshot (user\\Vd2023UserU0.bin ..) found\n");
        return 1;
    }
    std::printf("converted %d snapshots\n", converted);
    return 0;
}
