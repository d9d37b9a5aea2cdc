/*
 * Fills a test's folder with symbolic links to the build's play folder, skipping what an earlier
 * game may have left there, and links the user folder's files one by one into a real user
 * directory.
 */
#include "tests/tools/play_folder.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

void linkPlayFolder(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(VD_PLAY_DIR)) {
        std::string name = e.path().filename().string();
        // What a game played in the build's folder may have left there.
        if (name == "user" || name == "SaveData" || name == "Temp" || name.ends_with(".log") || name.ends_with("z.bin"))
            continue;
        fs::create_symlink(e.path(), dir.path() + "/" + name);
    }
    fs::create_directory(dir.path() + "/user");
    for (const auto& e : fs::directory_iterator(fs::path(VD_PLAY_DIR) / "user"))
        fs::create_symlink(e.path(), dir.path() + "/user/" + e.path().filename().string());
}
