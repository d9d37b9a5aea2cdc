// The data-generation tool's start-time snapshots as one set: staged during the day, put in place
// whole at its normal end, dropped when the day stops before.
#include "shell/tool_snapshots.h"

#include <cstdio>
#include <cstring>

#include "kit/files.h"
#include "kit/win32.h"
#include "shell/game_loop.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/save_files.h"

namespace {

enum SnapshotStatus { kNotReached = 0, kWritten = 1, kFailed = -1 };

struct ToolSnapshot {
    int status;
    char reason[512];  // why a failed one is missing, as the writer logged it
};
ToolSnapshot snapshots[kToolSnapshotCount];

const char* kNames[kToolSnapshotCount] = {"U0", "U1", "U2", "U3", "U4", "U5", "U6"};
const char* kStagingNames[kToolSnapshotCount] = {"U0.new", "U1.new", "U2.new", "U3.new",
                                                 "U4.new", "U5.new", "U6.new"};

void fileOf(const char* name, char (&out)[64]) {
    SaveFileChoice c;
    chooseSaveFile(name, &c);
    std::memcpy(out, c.fileName, sizeof out);
}

void fail(int k, const char* format, const char* path) {
    snapshots[k].status = kFailed;
    std::snprintf(snapshots[k].reason, sizeof snapshots[k].reason, format, path);
}

// The start time of snapshot k as the user-data runtime's title menu names it.
void startLabel(int k, char (&out)[32]) {
    if (k == 0) {
        std::snprintf(out, sizeof out, "始発から");
        return;
    }
    const int minute = activeProfile().snapshotStartMinute[k - 1];
    std::snprintf(out, sizeof out, "%02d:%02d開始", minute / 60, minute % 60);
}

void removeStagingFiles() {
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        char staged[64], temp[80];
        fileOf(kStagingNames[k], staged);
        std::snprintf(temp, sizeof temp, "%s.tmp", staged);
        removeFile(staged);
        removeFile(temp);
    }
}

}  // namespace

void beginToolSnapshots() {
    for (ToolSnapshot& s : snapshots) s = ToolSnapshot{};
    removeStagingFiles();
}

int writeToolSnapshot(int k) {
    if (k < 0 || k >= kToolSnapshotCount) return -1;
    const long before = putLogCount();
    if (writeSaveData(kStagingNames[k]) == 0) {
        snapshots[k].status = kWritten;
        return 0;
    }
    snapshots[k].status = kFailed;
    if (putLogCount() != before)
        std::snprintf(snapshots[k].reason, sizeof snapshots[k].reason, "%s", lastPutLogMessage());
    else
        std::snprintf(snapshots[k].reason, sizeof snapshots[k].reason, "書き込みに失敗しました。");
    return -1;
}

int finishToolSnapshots() {
    char finals[kToolSnapshotCount][64], staged[kToolSnapshotCount][64];
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        fileOf(kNames[k], finals[k]);
        fileOf(kStagingNames[k], staged[k]);
    }
    // The earlier set goes first, whole, and only then do the new files take their names: an end cut
    // short in between leaves part of one set, never snapshots of two timetables side by side.
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (removeFileDurably(finals[k]) == 0) continue;
        if (snapshots[k].status == kWritten) removeFile(staged[k]);
        fail(k, "以前のファイル %s を削除できません（同じ名前のフォルダがあるか、書き込みが禁止されています）。",
             finals[k]);
    }
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (snapshots[k].status != kWritten) continue;
        if (renameFileDurably(staged[k], finals[k]) != 0) {
            removeFile(staged[k]);
            removeFile(finals[k]);
            fail(k, "%s に名前を変えられませんでした。", finals[k]);
            continue;
        }
        putDebugLog("ユーザゲームファイル：%sを作成しました。", finals[k]);
    }

    int failed = 0, missing = 0;
    for (const ToolSnapshot& s : snapshots) {
        if (s.status == kFailed) ++failed;
        if (s.status != kWritten) ++missing;
    }
    const int lost = lostLogLines();
    if (missing == 0 && lost == 0) return 0;

    static char text[8192];
    std::snprintf(text, sizeof text, "%s",
                  failed ? "作成できなかったユーザゲームファイルがあります。\n"
                  : missing ? "次の開始時刻のユーザゲームファイルはありません。\n"
                            : "");
    putLog("%s", failed ? "作成できなかったユーザゲームファイルがあります。"
                 : missing ? "次の開始時刻のユーザゲームファイルはありません。"
                           : "ログファイルに書き込めなかった行があります。");
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (snapshots[k].status == kWritten) continue;
        char label[32], line[700];
        startLabel(k, label);
        const int minute = snapshotMinute(k);
        if (snapshots[k].status == kFailed)
            std::snprintf(line, sizeof line, "%s（%s）：%s", finals[k], label, snapshots[k].reason);
        else
            std::snprintf(line, sizeof line, "%s（%s）：ゲームがこの時刻（%02d:%02d）を通らなかったため作成していません。",
                          finals[k], label, minute / 60, minute % 60);
        putLog("%s", line);
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "\n%s", line);
    }
    if (lost > 0) {
        char line[300];
        std::snprintf(line, sizeof line, "ログファイル %s に書き込めなかった行があります（%d 行）。", logFileName(), lost);
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "%s%s", used ? "\n\n" : "", line);
    }
    if (failed || lost) {
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "\n\n%s",
                      lost ? "フォルダに書き込めるか、ディスクに空きがあるかを確認してください。"
                           : "エラーの詳細はログファイルを確認してください。");
        showErrorMessageBox(text, windowCaption);
        return -1;
    }
    showMessageBox(text, windowCaption);
    return 1;
}

void dropToolSnapshots() {
    removeStagingFiles();
    for (ToolSnapshot& s : snapshots) s = ToolSnapshot{};
}
