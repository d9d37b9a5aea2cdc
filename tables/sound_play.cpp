// The effects the simulation plays, over the kit's sound calls.
#include "tables/sound_play.h"

#include "kit/sound.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

int soundHandle[kSoundSlots] = {};

namespace {

constexpr int kCouplingSound = 26;

// The handle of effect n, or -1 when n lies outside the loaded effects or the sound is not loaded.
int effectHandle(int n) {
    // Effect n is sound file trn, so 9..32 reach slots 18..41, the top of the table; a stored 0 or
    // -1 counts as not loaded.
    if (n < 9 || n > 32) return -1;
    int handle = soundHandle[n + 9];
    return handle > 0 ? handle : -1;
}

void play(int handle) { PlaySoundMem(handle, DX_PLAYTYPE_BACK, 1); }

// The first sound number of the train's first vehicle; -1 when the slot holds no known vehicle.
int departureSoundOf(const TrainRecord& t) {
    int vehicle = t.formation[0];
    if (!inRange(vehicle, kVehicleCodes, "車両コード")) return -1;
    int n = gD.sharyoClass[vehicle][0];
    // A vehicle class whose sound number lies outside the effects is logged and yields -1, so the
    // caller plays nothing.
    if (n < 9 || n > 32) {
        putDebugLog("【範囲外】車両サウンド番号：%d", n);
        return -1;
    }
    return n;
}

}  // namespace

// Effects scale a 0..10 setting and music a 0..9 setting to 255: seVolume 4 gives 4 * 255 / 10 =
// 102.
int effectVolume() { return gC.seMute ? 0 : gC.seVolume * 255 / 10; }
int musicVolume() { return gC.seMute ? 0 : gC.bgmVolume * 255 / 9; }

void playSound(int16_t n) {
    int handle = effectHandle(n);
    if (handle < 0) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    play(handle);
}

void playTrainSound(int16_t n, int16_t train) {
    int handle = effectHandle(n);
    if (handle < 0 || !validTrain(train)) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    int location = trainTable[train].location;
    int right = location == 13 || (location >= 24 && location <= 27);
    ChangePanSoundMem(right ? 128 : -128, handle);
    play(handle);
}

void playPlatformDepartureSound(int16_t train) {
    if (!validTrain(train)) return;
    const TrainRecord& t = trainTable[train];
    int handle = effectHandle(departureSoundOf(t));
    if (handle < 0) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    // Direction 1 pans to +64 and any other direction to -64, half as far as playTrainSound's
    // pans.
    ChangePanSoundMem(t.direction == 1 ? 64 : -64, handle);
    play(handle);
}

void playShuntStartSound(int16_t train) {
    if (!validTrain(train)) return;
    const TrainRecord& t = trainTable[train];
    int handle = effectHandle(departureSoundOf(t));
    if (handle < 0) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    int pan;
    // Location 13 pans right, a location past the last platform pans left, and a platform pans by
    // direction as the platform departure does.
    if (t.location == 13) pan = 128;
    else if (t.location > lastPlatform) pan = -128;
    else pan = t.direction == 1 ? 64 : -64;
    ChangePanSoundMem(pan, handle);
    play(handle);
}

void playArrivalSound(int16_t train) {
    if (!validTrain(train)) return;
    const TrainRecord& t = trainTable[train];
    // The vehicle two slots behind the first real car tells a unit with two different sounds.
    int vehicle = -1;
    // Takes the first slot holding a code in 1..199; the vehicle two slots later is used only
    // while it stays inside the 16 slots, else vehicle stays -1.
    for (int k = 0; k < 16; ++k) {
        if (t.formation[k] >= 1 && t.formation[k] <= 199) {
            if (k + 2 < 16) vehicle = t.formation[k + 2];
            break;
        }
    }
    // Types below 4, type 8 and types above 9 count as passenger types.
    auto passengerType = [](int type) { return type < 4 || type == 8 || type > 9; };
    int full = passengerType(t.inType);
    // A non-passenger arrival still gets the full sound when no via step is pending, its outbound
    // type is a passenger one and it departs within 60 minutes.
    if (!full && viaAt(t, t.trViaP) == -1 && passengerType(t.outType) && t.schedDeparture < gD.clockMinute + 60)
        full = 1;
    // A platform with bansenKind 0 or less, at the location or the destination, always forces the
    // plain sound.
    if ((isPlatform(t.location) && gD.bansenKind[t.location] <= 0) ||
        (isPlatform(t.destination) && gD.bansenKind[t.destination] <= 0))
        full = 0;
    // tr20 is plain, tr19 full, tr21 full with a vehicle whose two class sound numbers differ:
    // class {12, 12} gives 19, {12, 14} gives 21.
    int n = 20;
    if (full) {
        n = 19;
        if (vehicle >= 1 && vehicle <= 199 && gD.sharyoClass[vehicle][0] != gD.sharyoClass[vehicle][1]) n = 21;
    }
    int handle = effectHandle(n);
    if (handle < 0) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    play(handle);
}

void playCouplingSound() {
    int handle = effectHandle(kCouplingSound);
    if (handle < 0) return;
    ChangeVolumeSoundMem(effectVolume(), handle);
    play(handle);
}

// With every slot 0, each play call finds no handle and returns silently until the loader stores
// handles.
void resetSoundHandles() {
    for (int& h : soundHandle) h = 0;
}
