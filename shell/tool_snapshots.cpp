// The data-generation tool's start-time snapshots as one set: staged during the day, swapped in whole
// at its normal end through a journal, dropped when the day stops before.
#include "shell/tool_snapshots.h"

#include <cstdio>
#include <cstring>
#include <string>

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

// Set when the swap that an earlier run left could not be settled: its staged files are still
// needed to finish or undo it, so this run writes none and removes none.
int unsettled;
char unsettledReason[512];

const char* kNames[kToolSnapshotCount] = {"U0", "U1", "U2", "U3", "U4", "U5", "U6"};
const char* kStagingNames[kToolSnapshotCount] = {"U0.new", "U1.new", "U2.new", "U3.new",
                                                 "U4.new", "U5.new", "U6.new"};
const char* kAsideNames[kToolSnapshotCount] = {"U0.old", "U1.old", "U2.old", "U3.old",
                                               "U4.old", "U5.old", "U6.old"};

// The files of the set: each snapshot's place, its staging name and the name its earlier file is
// moved aside to, and the journal of a swap.
struct SetFiles {
    char place[kToolSnapshotCount][64];
    char staged[kToolSnapshotCount][64];
    char aside[kToolSnapshotCount][64];
    char journal[64];
};

void fileOf(const char* name, char (&out)[64]) {
    SaveFileChoice c;
    chooseSaveFile(name, &c);
    std::memcpy(out, c.fileName, sizeof out);
}

void setFiles(SetFiles* f) {
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        fileOf(kNames[k], f->place[k]);
        fileOf(kStagingNames[k], f->staged[k]);
        fileOf(kAsideNames[k], f->aside[k]);
    }
    std::snprintf(f->journal, sizeof f->journal, "user\\%sUswap.txt", runPrefix);
}

int exists(const char* path) { return !resolveExisting(path).empty(); }

int isFolder(const char* path) {
    for (const FoundFile& e : findFiles(path))
        if (e.isFolder) return 1;
    return 0;
}

void appendText(char* text, size_t size, const char* format, const char* a, const char* b = "") {
    const size_t used = std::strlen(text);
    if (used < size) std::snprintf(text + used, size - used, format, a, b);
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

// [SECTION] the journal

// One line naming the snapshots of the new set ("U0 U1 U2 \n"; a set of none is the line feed alone),
// written durably before anything of the earlier set moves.
int writeJournal(const SetFiles& f, const int (&member)[kToolSnapshotCount]) {
    char text[64] = "";
    for (int k = 0; k < kToolSnapshotCount; ++k)
        if (member[k]) appendText(text, sizeof text, "%s ", kNames[k]);
    appendText(text, sizeof text, "%s", "\n");
    return writeWholeFileDurably(f.journal, text, std::strlen(text));
}

// 0 with the members read, -1 when the journal cannot be read or is not one that writeJournal writes.
int readJournal(const SetFiles& f, int (&member)[kToolSnapshotCount]) {
    for (int& m : member) m = 0;
    FILE* in = openFile(f.journal, "rb");
    if (!in) return -1;
    char text[80];
    const size_t n = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    text[n] = '\0';
    if (n == 0 || text[n - 1] != '\n') return -1;
    for (size_t at = 0; at + 1 < n; at += 3) {
        if (text[at] != 'U' || text[at + 1] < '0' || text[at + 1] > '6' || text[at + 2] != ' ') return -1;
        member[text[at + 1] - '0'] = 1;
    }
    return (n - 1) % 3 == 0 ? 0 : -1;
}

// [SECTION] moving the files

// Back to the earlier set: each new file that took its place goes back under its staging name,
// then each earlier file back under its own name; the journal goes, then the staged files. 0, or -1
// with the reason when a file would not move: the journal then stays for the next run.
int rollBack(const SetFiles& f, const int (&member)[kToolSnapshotCount], char* why, size_t size) {
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (!member[k] || exists(f.staged[k]) || !exists(f.place[k])) continue;
        if (renameFileDurably(f.place[k], f.staged[k]) != 0) {
            appendText(why, size, "%s を %s に戻せません。", f.place[k], f.staged[k]);
            return -1;
        }
    }
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (!exists(f.aside[k])) continue;
        if (renameFileDurably(f.aside[k], f.place[k]) != 0) {
            appendText(why, size, "以前のファイル %s を %s に戻せません。", f.aside[k], f.place[k]);
            return -1;
        }
    }
    if (removeFileDurably(f.journal) != 0) {
        appendText(why, size, "%s を削除できません。", f.journal);
        return -1;
    }
    for (int k = 0; k < kToolSnapshotCount; ++k) removeFileDurably(f.staged[k]);
    return 0;
}

// Removes the earlier files moved aside; each one that stays is named in why. 0, or -1 when one stays.
int removeAside(const SetFiles& f, char* why, size_t size) {
    int stays = 0;
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (removeFileDurably(f.aside[k]) == 0) continue;
        appendText(why, size, "%s以前のファイル %s を削除できません。", stays ? "\n" : "", f.aside[k]);
        stays = 1;
    }
    return stays ? -1 : 0;
}

// On to the new set, once every earlier file is aside: the staged files take their places, the
// journal goes, then the earlier files. 0 done; 1 done, but an earlier file stays aside (named in
// why); -1 a file would not move or the journal stays (why says which).
int rollForward(const SetFiles& f, const int (&member)[kToolSnapshotCount], char* why, size_t size) {
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (!member[k] || !exists(f.staged[k])) continue;
        if (renameFileDurably(f.staged[k], f.place[k]) != 0) {
            appendText(why, size, "%s を %s に移せません。", f.staged[k], f.place[k]);
            return -1;
        }
    }
    if (removeFileDurably(f.journal) != 0) {
        appendText(why, size, "%s を削除できません。", f.journal);
        return -1;
    }
    return removeAside(f, why, size) == 0 ? 0 : 1;
}

enum SwapResult { kSwapped = 0, kSwappedEarlierStays = 1, kSwapKept = -1, kSwapPending = -2 };

// The swap of the day's end; members are the snapshots written, all staged.
SwapResult swapSet(const SetFiles& f, const int (&member)[kToolSnapshotCount], char* why, size_t size) {
    // A folder in a snapshot's place would be moved aside as if it were the earlier file.
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (!isFolder(f.place[k])) continue;
        appendText(why, size, "%s と同じ名前のフォルダがあります。", f.place[k]);
        for (int j = 0; j < kToolSnapshotCount; ++j) removeFileDurably(f.staged[j]);
        return kSwapKept;
    }
    // A day that reached no start time, with no earlier set, has nothing to swap.
    int anything = 0;
    for (int k = 0; k < kToolSnapshotCount; ++k) anything = anything || member[k] || exists(f.place[k]);
    if (!anything) return kSwapped;
    int failed = 0;
    if (writeJournal(f, member) != 0) {
        appendText(why, size, "%s を作成できません。", f.journal);
        failed = 1;
    }
    for (int k = 0; k < kToolSnapshotCount && !failed; ++k) {
        if (!exists(f.place[k])) continue;
        if (renameFileDurably(f.place[k], f.aside[k]) != 0) {
            appendText(why, size, "以前のファイル %s を %s に移せません。", f.place[k], f.aside[k]);
            failed = 1;
        }
    }
    if (!failed) {
        const int r = rollForward(f, member, why, size);
        if (r >= 0) return r == 0 ? kSwapped : kSwappedEarlierStays;
    }
    appendText(why, size, "%s", "\n");
    return rollBack(f, member, why, size) == 0 ? kSwapKept : kSwapPending;
}

// The staged files of this run or of a day that stopped, with the temporary files of their writes.
void removeStagingFiles(const SetFiles& f) {
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        removeFileDurably(f.staged[k]);
        removeDurableLeftover(f.staged[k]);
    }
}

// The files that a run left outside a swap: staged files of a day that stopped (and the temporary
// files of their writes), earlier files whose removal failed or was cut short, a journal's temporary
// file.
void removeLeftovers(const SetFiles& f) {
    removeStagingFiles(f);
    for (int k = 0; k < kToolSnapshotCount; ++k) removeFileDurably(f.aside[k]);
    removeDurableLeftover(f.journal);
}

// Finishes or undoes the swap that the journal of a killed run names: finished when a new file of it
// already stands in its place (the earlier files are all aside by then), undone otherwise. 0 when
// there was none or it is settled; -1 with the reason when its files could not all be moved.
int settleEarlierSwap(const SetFiles& f, char* why, size_t size) {
    if (!exists(f.journal)) {
        removeLeftovers(f);
        return 0;
    }
    int member[kToolSnapshotCount];
    if (readJournal(f, member) != 0) {
        appendText(why, size, "%s が読めません。", f.journal);
        return -1;
    }
    int newInPlace = 0;
    for (int k = 0; k < kToolSnapshotCount; ++k)
        if (member[k] && !exists(f.staged[k]) && exists(f.place[k])) newInPlace = 1;
    if (newInPlace) {
        const int r = rollForward(f, member, why, size);
        if (r < 0) return -1;
        putLog("前回の実行で途中になったユーザゲームファイルの入れ替えを完了しました。");
        if (r > 0) putLog("%s", why);
    } else {
        if (rollBack(f, member, why, size) != 0) return -1;
        putLog("前回の実行で途中になったユーザゲームファイルの入れ替えを元に戻しました。");
    }
    removeLeftovers(f);
    why[0] = '\0';
    return 0;
}

}  // namespace

void beginToolSnapshots() {
    for (ToolSnapshot& s : snapshots) s = ToolSnapshot{};
    unsettled = 0;
    unsettledReason[0] = '\0';
    SetFiles f;
    setFiles(&f);
    if (settleEarlierSwap(f, unsettledReason, sizeof unsettledReason) != 0) {
        unsettled = 1;
        putLog("前回の実行で途中になったユーザゲームファイルの入れ替えを完了できません。%s", unsettledReason);
    }
}

int writeToolSnapshot(int k) {
    if (k < 0 || k >= kToolSnapshotCount) return -1;
    if (unsettled) {
        snapshots[k].status = kFailed;
        std::snprintf(snapshots[k].reason, sizeof snapshots[k].reason, "%s",
                      "前回の実行で途中になった入れ替えを完了できないため作成していません。");
        return -1;
    }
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
    SetFiles f;
    setFiles(&f);
    int failed = 0, missing = 0;
    int member[kToolSnapshotCount];
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        member[k] = snapshots[k].status == kWritten;
        if (snapshots[k].status == kFailed) ++failed;
        if (!member[k]) ++missing;
    }

    // All or nothing: a snapshot the day reached but could not write keeps the earlier set whole.
    static char why[2048];
    why[0] = '\0';
    int swap = kSwapKept;
    if (unsettled) {
        appendText(why, sizeof why, "%s", unsettledReason);
    } else if (failed) {
        removeStagingFiles(f);
    } else {
        swap = swapSet(f, member, why, sizeof why);
        if (swap >= 0)
            for (int k = 0; k < kToolSnapshotCount; ++k)
                if (member[k]) putDebugLog("ユーザゲームファイル：%sを作成しました。", f.place[k]);
    }
    const int swapFailed = !failed && swap < 0;
    const int earlierStays = swap == kSwappedEarlierStays;
    const int lost = lostLogLines();
    if (missing == 0 && lost == 0 && swap == kSwapped) return 0;

    const char* head = failed        ? "作成できなかったユーザゲームファイルがあります。"
                       : swapFailed  ? "ユーザゲームファイルを入れ替えられませんでした。"
                       : earlierStays ? "以前のユーザゲームファイルを削除できませんでした。"
                       : missing     ? "次の開始時刻のユーザゲームファイルはありません。"
                                     : "ログファイルに書き込めなかった行があります。";
    static char text[8192];
    text[0] = '\0';
    if (failed || swapFailed || earlierStays || missing) appendText(text, sizeof text, "%s\n", head);
    putLog("%s", head);
    for (int k = 0; k < kToolSnapshotCount; ++k) {
        if (snapshots[k].status == kWritten) continue;
        char label[32], line[800];
        startLabel(k, label);
        const int minute = snapshotMinute(k);
        if (snapshots[k].status == kFailed)
            std::snprintf(line, sizeof line, "%s（%s）：%s", f.place[k], label, snapshots[k].reason);
        else
            std::snprintf(line, sizeof line, "%s（%s）：ゲームがこの時刻（%02d:%02d）を通らなかったため作成していません。",
                          f.place[k], label, minute / 60, minute % 60);
        putLog("%s", line);
        appendText(text, sizeof text, "\n%s", line);
    }
    if (why[0]) {
        // Without the line feed that ends a failed step's reason before its undoing.
        size_t n = std::strlen(why);
        while (n > 0 && why[n - 1] == '\n') why[--n] = '\0';
        putLog("%s", why);
        appendText(text, sizeof text, "%s%s", text[0] ? "\n\n" : "", why);
    }
    const char* outcome = nullptr;
    if (unsettled)
        outcome = "前回の実行で途中になった入れ替えのファイルはそのまま残しています。次の実行の始めにもう一度入れ替えを完了するか元に戻します。";
    else if (failed || swap == kSwapKept)
        outcome = "以前のユーザゲームファイルは元のまま残しています。";
    else if (swap == kSwapPending)
        outcome = "以前のユーザゲームファイルに戻せなかったファイルがあります。次の実行の始めに入れ替えを完了するか元に戻します。";
    else if (earlierStays)
        outcome = "新しいユーザゲームファイルはすべて置き換えました。残ったファイルは使われません。";
    if (outcome) {
        putLog("%s", outcome);
        appendText(text, sizeof text, "\n\n%s", outcome);
    }
    if (lost > 0) {
        char line[300];
        std::snprintf(line, sizeof line, "ログファイル %s に書き込めなかった行があります（%d 行）。", logFileName(), lost);
        appendText(text, sizeof text, "%s%s", text[0] ? "\n\n" : "", line);
    }
    if (failed || swapFailed || earlierStays || lost) {
        appendText(text, sizeof text, "\n\n%s",
                   lost ? "フォルダに書き込めるか、ディスクに空きがあるかを確認してください。"
                        : "エラーの詳細はログファイルを確認してください。");
        showErrorMessageBox(text, windowCaption);
        return -1;
    }
    showMessageBox(text, windowCaption);
    return 1;
}

void dropToolSnapshots() {
    if (!unsettled) {
        SetFiles f;
        setFiles(&f);
        removeStagingFiles(f);
    }
    for (ToolSnapshot& s : snapshots) s = ToolSnapshot{};
}
