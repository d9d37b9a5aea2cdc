// WinMain: what the process does once before its runs.
#include "shell/entry.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/text.h"
#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"

namespace {

// The decimal value of the four characters after "Vd", read as a C number reader would: leading
// digits only, 0 when there are none.
int32_t yearDigits(const char* prefix) {
    char digits[5] = {0};
    std::memcpy(digits, prefix + 2, strnlen(prefix + 2, 4));
    return std::atoi(digits);
}

// Without a window a message box cannot be seen, so its text also goes into the log.
void logMessageBox(const char* text) {
    char line[1000];
    std::snprintf(line, sizeof line, "《メッセージ》%s", text);
    writeLogLine(line);
}

}  // namespace

void deriveRunIdentity(const char* moduleFileName, char* prefixOut, int prefixSize, int32_t* yearOut) {
    const BuildProfile& profile = activeProfile();
    char path[257];
    std::snprintf(path, sizeof path, "%s", moduleFileName ? moduleFileName : "");
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    char stem[257];
    std::snprintf(stem, sizeof stem, "%s", base);
    if (char* dot = std::strrchr(stem, '.')) *dot = '\0';
    char name[32];
    cp932Copy(name, sizeof name, stem);
    if (char* v = std::strrchr(name, 'v')) *v = '\0';

    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%s", profile.userDataBuild ? name : profile.productCode);
    int32_t year = profile.defaultYear;
    if (std::strncmp(prefix, "Vd", 2) != 0) {
        std::snprintf(prefix, sizeof prefix, "%s", profile.productCode);
    } else {
        year = yearDigits(prefix);
        if (year < 1950 || year > 2050) year = profile.defaultYear;
    }
    // The user-data prefix is the first six characters and "User"; a shorter name stays as it is.
    if (profile.userDataBuild && std::strlen(prefix) >= 6) std::memcpy(prefix + 6, "User", 5);
    std::snprintf(prefixOut, prefixSize, "%s", prefix);
    *yearOut = year;
}

int WinMain(const char* argv0) {
    // The system's texts are CP932 whatever the host's locale is; the byte-wise text code does not
    // depend on it, so a host without a Japanese locale only keeps its own.
    if (!std::setlocale(LC_CTYPE, "ja_JP.SJIS")) std::setlocale(LC_CTYPE, "C");
    setProgramPath(argv0);
    setMessageBoxHook(logMessageBox);
    applyBuildProfile();
    dataGenBuild = activeProfile().dataGenBuild;
    createFolder("SaveData");
    createFolder("Temp");
    deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
    clearLogFile();
    runCount = 0;
    if (timetableYear < 1994 && userDataBuild == 1) {
        char message[256];
        std::snprintf(message, sizeof message, "1994年より前を設定してゲームを実行することはできません。%d",
                      timetableYear);
        writeLogLine(message);
        showErrorMessageBox(message, runPrefix);
        return -1;
    }
    int result;
    do {
        result = gameMain();
    } while (result > 0);
    return result;
}
