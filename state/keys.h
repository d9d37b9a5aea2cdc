// The key-settings table: every key text of the data-file cipher by its role. The project chose the
// defaults once and they are frozen (changing one makes every file written before unreadable); the
// owner of other data files can override any of them in the key settings file "keys.cnf". Key texts
// never go into the log or onto the screen.
#pragma once

enum KeyRole : int {
    kKeyScrambleDefault,  // the XOR text used when a block's XOR key is "none given" (null)
    kKeyInitXor,          // initial-settings file: first XOR key of tdA, second of gD
    kKeyTdAAes,
    kKeyTdAXor,           // second XOR key of tdA
    kKeyInstallation,     // at least 32 characters; tdB and the save files' tsB use parts of it
    kKeyTdBXor,           // second XOR key of tdB
    kKeyInitGDAes,
    kKeyTsAXor, kKeyTsAXorUser,  // "User": the data-generation tool and the user-data runtime
    kKeyTsAAes, kKeyTsAAesUser,
    kKeyTsBXor, kKeyTsBXorUser,
    kKeySaveGDXor, kKeySaveGDXorUser,
    kKeySaveGDAes, kKeySaveGDAesUser,
    kKeyGCXor, kKeyGCAes,        // the same in every build
    kKeyGLXor, kKeyGLXorUser,
    kKeyGLAes, kKeyGLAesUser,
    kKeyOpXor, kKeyOpAes,        // the same in every build
    kKeyRoleCount
};

// The key text of a role (never null). Start-up reads the settings file first; until then, and for
// every role the file does not set, the frozen default.
const char* keyText(KeyRole role);
// The name of a role as the settings file writes it ("gCAes").
const char* keyRoleName(KeyRole role);

// Back to the defaults, then the settings file "keys.cnf" in the working folder when there is one:
// lines "name=value", '#' starts a comment line. A value must be printable ASCII without blanks and
// long enough for its role (16 characters for an AES key, 32 for the installation key, 1 for an XOR
// key; at most 64). A line that names no role or has a bad value is logged without its value and
// ignored. Result: the number of keys set, -1 when there is no file.
int loadKeySettings();
// Sets one key (the settings file and tests). 0, or -1 when the value does not suit the role.
int setKeyText(KeyRole role, const char* text);
// Every role back to its default.
void resetKeySettings();
