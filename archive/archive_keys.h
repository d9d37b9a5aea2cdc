// The key texts of the asset archives: the project's frozen defaults and the key-settings file that
// may override them (for an owner of archives made with other keys). Keys are never logged or shown.
#pragma once

// The key-settings file, beside the program's other settings files.
constexpr const char* kArchiveKeySettingsFile = "Vd2023k.cnf";

// The 16-character key string of the game's asset archives; start-up hands it to the kit.
const char* assetArchiveKeyString();
// The 8-character default key string of the reader: the key string while none is set, and the tail
// appended to key texts shorter than 4 bytes.
const char* defaultArchiveKeyString();

// Back to the frozen defaults, then the lines "archiveKey=TEXT" and "archiveDefaultKey=TEXT" of the
// file (a system path; blank lines and lines starting with "#" or ";" are skipped). A value must be
// 1 to 63 printable ASCII characters. 0 when read, -1 when the file is missing (defaults kept), -2
// when a line was refused (the valid lines are taken).
int loadArchiveKeySettings(const char* path);
void resetArchiveKeySettings();
