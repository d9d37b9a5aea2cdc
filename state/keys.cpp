// The key-settings table, its frozen defaults and the settings file that overrides them.
#include "state/keys.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "kit/files.h"
#include "state/log.h"

namespace {

// Each key buffer is this capacity plus one byte for the terminator; suits refuses any longer
// text.
constexpr int kKeyCapacity = 64;

// The kind sets a key's minimum length in suits: 16 for AES, 32 for installation, 1 for XOR.
enum KeyKind : int { kXor, kAes, kInstall };

struct KeyDefault {
    const char* name;
    KeyKind kind;
    const char* value;
};

// Frozen: every data file written with these keys depends on them.
const KeyDefault kDefaults[kKeyRoleCount] = {
    {"scrambleDefault", kXor, "AGzcbfmgmrz059BLgDFB3AutXqJ8LxmL"},
    {"initXor", kXor, "rBgVuwvJfUPFRk72Ekfb66rdrj5gMmEB"},
    {"tdAAes", kAes, "VPRPH9fg6Fc9Bfk6"},
    {"tdAXor", kXor, "dHtSrGZiaknMVZrJOs4qy3AkWSr1BMSZ"},
    {"installation", kInstall, "MKcjHJUy+tOSU5MdCml/DiuJob21TtBP2FXW262Ug3Kf"},
    {"tdBXor", kXor, "OnWk64a46yO7D9legAxqfisPWFLvTZ3V"},
    {"initGDAes", kAes, "PSYy0GKkUIbpm4Yy"},
    {"tsAXor", kXor, "9nzPsQ4oNZRaJODb5pbfQi8vWHuRbuL1"},
    {"tsAXorUser", kXor, "dQQgaw5EqxYU9MAw23aSegUWGZr5SDvp"},
    {"tsAAes", kAes, "7MBC2jAUvFO3XpF/"},
    {"tsAAesUser", kAes, "L4OUovzvnpzDh3KA"},
    {"tsBXor", kXor, "aUAYI5NVlesoCVrwnjbAMhC3kC5XZd3P"},
    {"tsBXorUser", kXor, "QrknrvxM0iZd9X4IdjcNIrlcpzbb2vd4"},
    {"saveGDXor", kXor, "p0l82oY8IuuMoYwqabZwhtT9lSx7fwo2"},
    {"saveGDXorUser", kXor, "chHczdINrwqG67AesXk3RbDl94OARsfr"},
    {"saveGDAes", kAes, "msIXypbZZsXluova"},
    {"saveGDAesUser", kAes, "f612r5DR9QOQQOww"},
    {"gCXor", kXor, "kAES35hdu9PYSmahFbsg02fLYCKU3NzO"},
    {"gCAes", kAes, "wrOb5whX12eyIpDO"},
    {"gLXor", kXor, "WOypIQYHBGnmXbcsthcJgoCjlWQOA42y"},
    {"gLXorUser", kXor, "TmCxETdbxGJ47DO271DPY90binRjlctE"},
    {"gLAes", kAes, "dsDMtFncVTA1uiwB"},
    {"gLAesUser", kAes, "bZU5KbPaB1eAkRrn"},
    {"opXor", kXor, "MJI9C4ZdoB4ZoOJBubv3NN8h5OSEwyrE"},
    {"opAes", kAes, "THSaoH+1uhInuLBm"},
};

char keys[kKeyRoleCount][kKeyCapacity + 1];
int keysReady = 0;

// Keys are filled on first use, so keyText called before loadKeySettings returns the defaults.
void ensureKeys() {
    if (keysReady) return;
    resetKeySettings();
}

// strnlen stops at 65, so a longer text is refused without scanning further. Only printable ASCII
// without space (0x21..0x7E) passes. For example, a 15-character AES value, or any value starting
// with a space, is refused.
int suits(KeyKind kind, const char* text) {
    size_t length = strnlen(text, kKeyCapacity + 1);
    if (length > kKeyCapacity) return 0;
    for (size_t i = 0; i < length; ++i)
        if ((unsigned char)text[i] < 0x21 || (unsigned char)text[i] > 0x7E) return 0;
    size_t needed = kind == kAes ? 16 : kind == kInstall ? 32 : 1;
    return length >= needed;
}

}  // namespace

const char* keyText(KeyRole role) {
    ensureKeys();
    // A role outside the table falls back to the scramble default instead of indexing past the
    // array.
    if (role < 0 || role >= kKeyRoleCount) return keys[kKeyScrambleDefault];
    return keys[role];
}

const char* keyRoleName(KeyRole role) {
    if (role < 0 || role >= kKeyRoleCount) return "";
    return kDefaults[role].name;
}

void resetKeySettings() {
    for (int r = 0; r < kKeyRoleCount; ++r) {
        // snprintf writes only up to its terminator, so without the cleanse a shorter new value
        // would leave the tail of a longer earlier key in the buffer.
        OPENSSL_cleanse(keys[r], sizeof keys[r]);
        std::snprintf(keys[r], sizeof keys[r], "%s", kDefaults[r].value);
    }
    keysReady = 1;
}

int setKeyText(KeyRole role, const char* text) {
    ensureKeys();
    // A refused text leaves the role's current key in place.
    if (role < 0 || role >= kKeyRoleCount || !text || !suits(kDefaults[role].kind, text)) return -1;
    OPENSSL_cleanse(keys[role], sizeof keys[role]);
    std::snprintf(keys[role], sizeof keys[role], "%s", text);
    return 0;
}

int loadKeySettings() {
    // Keys from an earlier load are reset first. When keys.cnf is missing, the defaults stand and
    // -1 is returned.
    resetKeySettings();
    FILE* f = openFile("keys.cnf", "r");
    if (!f) return -1;
    char line[256];
    int lineNo = 0, set = 0;
    while (std::fgets(line, sizeof line, f)) {
        ++lineNo;
        size_t length = std::strcspn(line, "\r\n");
        // A line counts as whole when its line break fit in the buffer, or when it is the last
        // line of the file. A line of 255 or more characters is not whole.
        int whole = line[length] != '\0' || std::feof(f);
        line[length] = '\0';
        if (!whole) {
            // Too long for any key: drop the rest of the line too.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        if (line[0] == '#' || line[0] == '\0') continue;
        char* equals = std::strchr(line, '=');
        int role = -1;
        if (equals) {
            *equals = '\0';
            // Names match exactly, with no trimming. If a key appears on several lines, the later
            // valid line wins and each valid line is counted in the result.
            for (int r = 0; r < kKeyRoleCount; ++r)
                if (std::strcmp(line, kDefaults[r].name) == 0) role = r;
        }
        // The value is never logged: a line is named by its number and its key name only.
        if (role < 0) {
            putLog("鍵設定ファイル：keys.cnf の %d 行目は鍵の名前がないので、無視します。", lineNo);
        } else if (!whole || setKeyText((KeyRole)role, equals + 1) != 0) {
            putLog("鍵設定ファイル：keys.cnf の %d 行目（%s）は値が不正なので、無視します。", lineNo,
                   kDefaults[role].name);
        } else {
            ++set;
        }
        // The buffer held a key value, so it is wiped before the next line is read.
        OPENSSL_cleanse(line, sizeof line);
    }
    std::fclose(f);
    putDebugLog("鍵設定ファイル：keys.cnf から %d 件の鍵を設定しました。", set);
    return set;
}
