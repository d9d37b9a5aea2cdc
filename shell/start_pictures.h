// The pictures, soft images and fonts that every screen of a run uses, made at start-up: the splash,
// the transition mask, the screen copy and the thumbnail images, the title-menu pictures, the fonts;
// and the fade from the splash to the title screen. Kit handles, -1 when a file did not load.
#pragma once

#include <cstdint>

#include "state/thumbnails.h"  // thumbImage: 240x128 soft image, the thumbnail of the save files

extern int32_t splashPicture;    // "M99.png" ("M99b.png" in the data-generation tool)
extern int32_t blendMask;        // "BlendGraphT.bmp", the mask of every blend transition
extern int32_t screenCapture;    // 1920x1024 copy of the screen
extern int32_t thumbTarget;      // 240x128 drawing target with alpha, where the thumbnail is shrunk
// 0 "ＭＳＰゴシック" 28, 1 "ＭＳＰ明朝" 13, 2 "ＭＳＰ明朝" 15, 3 "ＭＳＰゴシック" 20, 4 "Tahoma" 72.
extern int32_t fontHandle[5];

// The title menu's pictures.
extern int32_t menuSheet[8];     // "MenuData<n>.png" for n = 0 to 4, 6 and 7 (5 is not used)
extern int32_t titleBackground;  // "M00b.png"
extern int32_t titlePicture;     // "M00a.png"; user-data builds "user\\<prefix>Opening.png" or "M00u.png"
extern int32_t bottomStrip;      // MenuData1 (0, 960, 10, 10), or (0, 992, 1000, 32) under a user title
extern int32_t creditsPicture;   // "Copyright.png"
extern int32_t listOverlay[2];   // user-data builds: "user\\<prefix>SavePic1.png" and "SavePic2.png"

// The pictures cut from the menu sheets, in the order they are cut.
enum MenuPicture : int {
    kMenuStart = 0,      // MenuData0 (0, 0, 384, 80)
    kMenuLoad,           // MenuData0 (0, 80, 384, 80)
    kMenuQuit,           // MenuData0 (0, 160, 384, 80)
    kMenuPlate256,       // MenuData0 (0, 256, 256, 48)
    kMenuPlate304,       // MenuData0 (0, 304, 256, 48)
    kMenuBack,           // MenuData0 (0, 352, 256, 48)
    kMenuLabel512,       // MenuData0 (0, 512, 132, 40)
    kMenuLabel552,       // MenuData0 (0, 552, 132, 40)
    kMenuLabel592,       // MenuData0 (0, 592, 132, 40)
    kMenuTick,           // MenuData0 (0, 472, 40, 40)
    kMenuTick2,          // MenuData0 (0, 472, 40, 40), cut a second time
    kMenuPanelFrame,     // MenuData0 (384, 128, 640, 128)
    kMenuDimmer,         // MenuData0 (384, 256, 640, 128)
    kMenuPanel384,       // MenuData0 (384, 384, 640, 640)
    kMenuSheet1Label,    // MenuData1 (403, 705, 214, 40)
    kMenuSavePanel,      // MenuData4 (0, 256, 1024, 768)
    kMenuStrip1,         // MenuData4 (0, 100, 1024, 52)
    kMenuStrip2,         // MenuData4 (0, 152, 1024, 52)
    kMenuStrip3,         // MenuData4 (0, 204, 1024, 52)
    kMenuPlate400,       // MenuData0 (0, 400, 256, 48)
    kMenuCreditsButton,  // MenuData0 (0, 736, 308, 32)
    kMenuReplay,         // MenuData0 (0, 944, 384, 80)
    kMenuOpLogPanel,     // MenuData7 (0, 256, 1024, 768)
    kMenuOpLogStrip,     // MenuData7 (0, 204, 1024, 52)
    kMenuPictureCount
};
extern int32_t menuPicture[kMenuPictureCount];

// Loads the splash picture of the build (the game set-up shows it again on the way into the game).
int loadSplashPicture();
// Drawing settings and the splash, right after the window is placed. 0, or -1 when the splash did
// not load: the message is logged, the kit ended and the message shown (the run returns -1).
int showSplash();
// The start-up pictures, soft images and fonts (every failed load leaves -1).
void loadStartPictures();
// 16 frames from the splash to the title screen through the blend mask.
void fadeSplashToTitle();
// The farewell of the ways out of the program: the farewell picture "M97.png" is loaded, then 30
// frames (k = 29 down to 0) show it with screenCopy over it through the blend mask (border 8 x (29 -
// k), range 255), 10 ms apart, while musicHandle fades (bgmVolume x k x 255 / 300, 0 while muted).
// The farewell picture is deleted after; screenCopy is the caller's.
void fadeToFarewell(int screenCopy, int musicHandle);
// Deletes what loadStartPictures and showSplash made (the kit's end would too) and sets it to -1.
void deleteStartPictures();
