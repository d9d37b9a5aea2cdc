// The sample station's play folder copied and played whole in this process.
#include "tests/support/sample_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kit/backend.h"
#include "kit/kit.h"
#include "shell/entry.h"
#include "state/game_data.h"
#include "state/train_record.h"

#ifndef VD_PLAY_DIR
#error "compile with VD_PLAY_DIR naming the build's play folder"
#endif
#ifndef VD_SNAPSHOT_CONVERT_PATH
#error "compile with VD_SNAPSHOT_CONVERT_PATH naming the snapshot converter"
#endif

namespace fs = std::filesystem;

namespace sample {

namespace {

// The watch of the play call that is running; play sets it before WinMain and clears it after, so
// a flip outside play calls nothing.
std::function<int(int)> watcher;
// Flips counted since play began; play sets it back to 0, so a watcher's frame numbers start at 1
// on each run.
int frames = 0;

// Only kKitScreenFlipped counts a frame; any other event returns 0 uncounted. The watcher's result
// is passed back to the kit, and a result other than 0 closes the window.
int onScreen(int event, int) {
    if (event != kKitScreenFlipped) return 0;
    frames += 1;
    return watcher ? watcher(frames) : 0;
}

// Any status other than 0 from std::system, including a shell that could not start, becomes -1.
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return status == 0 ? 0 : -1;
}

}  // namespace

std::string enterPlayCopy(const std::string& name) {
    // The process id in the name keeps parallel test programs apart, and the remove_all first
    // drops a folder left by an earlier run with the same name.
    fs::path dir = fs::temp_directory_path() / ("vd_" + name + "_" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::copy(VD_PLAY_DIR, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy the play folder %s: %s\n", VD_PLAY_DIR, ec.message().c_str());
        return "";
    }
    // Entering the copy makes the relative paths below, the tools and the snapshot files, resolve
    // inside it.
    fs::current_path(dir, ec);
    if (ec) return "";
    // The data tool runs only when its snapshot is absent; the && skips the run when the file is
    // there.
    if (!fs::exists("user/Vd2023UserU0.bin") &&
        run("env VD_KIT=null ./Vd2023vDataGen > datagen.txt 2>&1") != 0) {
        std::fprintf(stderr, "the data tool failed in %s (datagen.txt)\n", dir.c_str());
        return "";
    }
    // The converter's path is single-quoted so the shell keeps a path with spaces whole.
    if (!fs::exists("Vd2023eX0.bin") && run("'" VD_SNAPSHOT_CONVERT_PATH "' > convert.txt 2>&1") != 0) {
        std::fprintf(stderr, "the snapshot converter failed in %s (convert.txt)\n", dir.c_str());
        return "";
    }
    // The tool's run leaves its log and settings behind; a program started here begins as on a fresh
    // install.
    for (const char* f : {"Vd2023Userx.log", "Vd2023z.bin", "datagen.txt", "convert.txt"}) fs::remove(f, ec);
    fs::remove_all("SaveData", ec);
    fs::remove_all("Temp", ec);
    return dir.string();
}

// A "" from a failed enterPlayCopy is ignored; the current folder is moved out first so the folder
// being removed is not the current one.
void removePlayCopy(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(folder, ec);
}

const char* programName(Deliverable program) {
    switch (program) {
        case Deliverable::DataGen: return "Vd2023vDataGen";
        case Deliverable::UserData: return "Vd2023vUserData";
        case Deliverable::Ed2023: return "Vd2023V1";
        case Deliverable::Ed2024: return "Vd2024V1";
        case Deliverable::Ed2025: return "Vd2025V1";
    }
    return "";
}

// The profile and backend are chosen before WinMain; with `sdl` set but no SDL kit linked, the
// null backend is used. The hook and watcher are cleared afterwards so later kit use calls no
// stale watcher.
int play(Deliverable program, const std::function<int(int frame)>& watch, int sdl) {
    selectProfile(program);
    const KitBackend* backend = sdl ? sdlBackendIfLinked() : nullptr;
    selectBackend(backend ? backend : nullBackend());
    watcher = watch;
    frames = 0;
    kitSetScreenHook(onScreen);
    int result = WinMain(programName(program));
    kitSetScreenHook(nullptr);
    watcher = nullptr;
    return result;
}

void keyDown(int code) { kitKeyEvent(code, 1); }
void keyUp(int code) { kitKeyEvent(code, 0); }
void mouseAt(int x, int y) { kitMouseMove(x, y); }
void mouseDown(int x, int y) { kitMouseButton(MOUSE_INPUT_LEFT, 1, x, y); }
void mouseUp(int x, int y) { kitMouseButton(MOUSE_INPUT_LEFT, 0, x, y); }

uint64_t stateHash() {
    // 64-bit FNV-1a offset basis; each byte is xored in, then multiplied by the FNV prime.
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* p, size_t n) {
        const unsigned char* b = (const unsigned char*)p;
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(&gD, sizeof gD);
    // trainCount is clamped to 0 .. kTrainTableSize: -1 hashes no records, a count above the table
    // hashes the whole table.
    int n = gD.trainCount < 0 ? 0 : gD.trainCount > kTrainTableSize ? kTrainTableSize : gD.trainCount;
    add(trainTable, sizeof(TrainRecord) * (size_t)n);
    return h;
}

}  // namespace sample
