// Pictures and colours shared by the panel's displays (location panels, approach panels, the
// instruction box): plates by panel number, location plates, car counts, the exit plate of a train.
// Every lookup gives -1 (a picture that draws nothing) for a number without a picture.
#pragma once

#include "state/train_record.h"

// Plate n of the panels, 1..40, ten of each kind in the order the sheet is cut: 1..10 and 21..30
// tall, 11..20 and 31..40 short.
int plate(int n);
// Location plate v, 0..28.
int locationPlateOf(int v);
// The car-count picture of a train of n cars.
int carCountImage(int cars);
// The plate of the place a train leaves the station by: its pending via location when it has one
// (neither -1 nor 253), else its exit line.
int exitPlateOf(const TrainRecord& t);
// The destination-name picture i (0..115) of the track labels.
int destNamePicture(int i);

// Colours of the panel texts and boxes.
unsigned int darkColour();      // (0, 16, 8)
unsigned int blueColour();      // (16, 48, 224)
unsigned int redColour();       // (224, 16, 16)
unsigned int creamColour();     // (253, 250, 212), a panel at rest
unsigned int highlightColour(); // (247, 194, 241), a location the player is working on
// A panel whose train waits for the player to choose its platform: lighter under the mouse.
unsigned int waitingColour(int hovered);
