// Reading the text settings file.
#include "state/config_text.h"

#include <cstdio>
#include <cstring>

#include "kit/files.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

namespace {

struct ConfigKey {
    const char* key;  // the name and "=", seven characters
    int max;
    int userDataOnly;
};

// Tried in this order.
const ConfigKey kConfigKeys[] = {
    {"dbgflg=", 3, 0}, {"dbgspd=", 1, 0}, {"winflg=", 1, 0}, {"mouseB=", 1, 0}, {"xScore=", 1, 1},
};

void store(int index, int value) {
    switch (index) {
        case 0: gC.logLevel = (int16_t)value; break;
        case 1: dbgspd = value; break;
        case 2: winflg = value; break;
        case 3: mouseB = value; break;
        default: xScore = value; break;
    }
}

}  // namespace

int loadConfigText() {
    char name[64];
    std::snprintf(name, sizeof name, "%sd.cnf", baseProductCode);
    FILE* f = openFile(name, "r");
    if (!f) {
        putDebugLog("環境ファイル：%sがオープンできません。", name);
        return -1;
    }
    // 127 characters a read; a longer line comes in pieces, each a line of its own.
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#') continue;
        size_t length = 0;
        while (line[length] && (unsigned char)line[length] >= 0x20 && (unsigned char)line[length] <= 0x7E) ++length;
        line[length] = '\0';
        if (length < 8) continue;
        int dropped = 0;
        for (int k = 0; k < (int)(sizeof kConfigKeys / sizeof kConfigKeys[0]) && !dropped; ++k) {
            const ConfigKey& c = kConfigKeys[k];
            if (c.userDataOnly && userDataBuild != 1) continue;
            if (std::strncmp(line, c.key, 7) != 0) continue;
            int value = line[7] - '0';
            if (value < 0 || value > c.max) {
                dropped = 1;
                break;
            }
            store(k, value);
            // The confirmation names the key without its "=", then the value: "dbgflg2 を設定しました。".
            std::snprintf(line, sizeof line, "%.6s%d を設定しました。", c.key, value);
        }
        if (!dropped) putDebugLog("%s", line);
    }
    std::fclose(f);
    putDebugLog("環境ファイル：%sの入力が正常終了しました。", name);
    return 0;
}
