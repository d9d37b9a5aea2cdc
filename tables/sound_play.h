// The sound table and the effects the simulation plays: a plain effect, an effect panned by the
// train's place, the departure, shunting-start and arrival sounds chosen by the train's vehicles and
// type, and the coupling sound. Every play starts the sound from its beginning, in the background.
// Main thread only (the sound-loading thread writes the table before any game starts).
#pragma once

#include <cstdint>

// Kit sound handles: the sound file trNN at index NN + 9 (tr01 at 10, tr32 at 41). 0 or -1: not loaded.
constexpr int kSoundSlots = 42;
extern int soundHandle[kSoundSlots];
// No sound loaded (every slot 0), as a program starts.
void resetSoundHandles();

// seVolume x 255 / 10 on the kit's 0..255 scale; 0 while seMute is set.
int effectVolume();
// bgmVolume x 255 / 9; 0 while seMute is set.
int musicVolume();

// Effect n (9..32; other numbers play nothing), pan unchanged.
void playSound(int16_t n);
// Effect n panned by the train's location: right for 13 and 24..27, left elsewhere.
void playTrainSound(int16_t n, int16_t train);
// The first vehicle's departure sound, panned by the train's direction.
void playPlatformDepartureSound(int16_t train);
// The first vehicle's departure sound for a shunting move or a start from a station track.
void playShuntStartSound(int16_t train);
// tr19, tr20 or tr21 by the train's type, vehicles and platform.
void playArrivalSound(int16_t train);
// tr26, played when two trains are coupled.
void playCouplingSound();
