// The folders depend one way: a source includes its own folder and the folders to its left in
// kit <- state <- {archive, tables} <- sim <- datagen <- shell <- apps, never one to its right, and
// archive and tables do not include each other. The simulation's folders (state, tables, sim) include
// no backend header of the kit, no SDL and no POSIX header; only kit/sdl/ includes the media libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The library folders in their order; tests/, tools/, bench/ and fuzz/ may include anything and are
// not read. kit/sdl/ and kit/null/ are part of kit.
struct Folder {
    const char* name;
    int rank;
};
constexpr Folder kFolders[] = {{"kit", 0},     {"state", 1}, {"archive", 2}, {"tables", 2},
                               {"sim", 3},     {"datagen", 4}, {"shell", 5}, {"apps", 6}};

// -1 for a folder that is not a library folder.
int rankOf(const std::string& folder) {
    for (const Folder& f : kFolders)
        if (folder == f.name) return f.rank;
    return -1;
}

std::string firstPart(const std::string& path) {
    size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The folders that hold the simulation and its records: no platform below them but the kit's calls.
bool isPlatformFree(const std::string& folder) { return folder == "state" || folder == "tables" || folder == "sim"; }

bool isKitBackendHeader(const std::string& header) {
    return startsWith(header, "kit/sdl/") || startsWith(header, "kit/null/") || header == "kit/backend.h" ||
           header == "kit/null.h" || header == "kit/sdl.h";
}

bool isPosixHeader(const std::string& header) {
    static const char* const kPosix[] = {"unistd.h", "pthread.h", "dirent.h", "fcntl.h",  "dlfcn.h",
                                         "semaphore.h", "sched.h", "poll.h",   "termios.h", "iconv.h",
                                         "libgen.h", "spawn.h",   "strings.h", "glob.h",   "fnmatch.h",
                                         "pwd.h",    "grp.h",     "syslog.h"};
    if (startsWith(header, "sys/") || startsWith(header, "arpa/") || startsWith(header, "netinet/")) return true;
    return std::find(std::begin(kPosix), std::end(kPosix), header) != std::end(kPosix);
}

// SDL2, SDL2_ttf, SDL2_mixer, libpng, vorbisfile, opusfile and FFmpeg.
bool isMediaHeader(const std::string& header) {
    return startsWith(header, "SDL") || startsWith(header, "png") || startsWith(header, "vorbis/") ||
           startsWith(header, "opus") || startsWith(header, "libav") || startsWith(header, "libsw");
}

// Why the include on one line of `file` (a path from the top of the tree) breaks the rule, or "" when
// it keeps it or is no include.
std::string faultOf(const std::string& file, const std::string& line) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::smatch m;
    if (!std::regex_search(line, m, include)) return "";
    std::string header = m[2];
    std::string own = firstPart(file);
    int ownRank = rankOf(own);
    if (ownRank < 0) return "";
    if (m[1] == "<") {
        if (isPlatformFree(own) && isPosixHeader(header)) return "a POSIX header below the kit's calls";
        if (isMediaHeader(header) && !startsWith(file, "kit/sdl/")) return "a media library outside kit/sdl/";
        return "";
    }
    if (isPlatformFree(own) && isKitBackendHeader(header)) return "a kit backend header";
    std::string target = firstPart(header);
    if (target.empty() || target == own) return "";
    int targetRank = rankOf(target);
    if (targetRank < 0) return "a folder that is no library (" + target + "/)";
    if (targetRank >= ownRank) return "a folder at its right (" + target + "/)";
    return "";
}

bool isSource(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".cc" || ext == ".hpp" || ext == ".c" || ext == ".inc";
}

// Every fault in the library folders below root, as "file:line: why: the line", in a stable order.
std::vector<std::string> faultsBelow(const fs::path& root) {
    std::vector<std::string> faults;
    for (const Folder& folder : kFolders) {
        fs::path top = root / folder.name;
        if (!fs::is_directory(top)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::string name = fs::relative(path, root).generic_string();
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::string why = faultOf(name, line);
                if (!why.empty()) faults.push_back(name + ":" + std::to_string(number) + ": " + why + ": " + line);
            }
        }
    }
    return faults;
}

TEST(IncludeDirection, TheTreeDependsOneWay) {
    fs::path root = VD_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(root / "kit")) << root;
    std::vector<std::string> faults = faultsBelow(root);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(IncludeDirection, EachRuleTellsItsFault) {
    struct Case {
        const char* file;
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        // Leftwards and within a folder.
        {"state/log.cpp", "#include \"kit/kit.h\"", false},
        {"sim/step.cpp", "#include \"tables/ticker.h\"", false},
        {"sim/step.cpp", "#include \"sim/step_phases.h\"", false},
        {"shell/entry.cpp", "#include \"datagen/csv.h\"", false},
        {"apps/main.cpp", "#include \"shell/entry.h\"", false},
        {"kit/sdl/sdl_fonts.cpp", "#include \"kit/sdl/sdl_internal.h\"", false},
        {"kit/sdl/sdl_fonts.cpp", "#include <SDL_ttf.h>", false},
        {"shell/sound_loading.cpp", "#include <unistd.h>", false},
        {"archive/lz.cpp", "#include \"lz.h\"", false},
        {"state/cipher.cpp", "#include <openssl/evp.h>", false},
        // Rightwards, sideways, out of the libraries.
        {"kit/common/kit.cpp", "#include \"state/log.h\"", true},
        {"kit/null/null_backend.cpp", "#include \"sim/step.h\"", true},
        {"state/save_files.cpp", "#include \"sim/trains.h\"", true},
        {"tables/ticker.cpp", "#include \"archive/archive_streams.h\"", true},
        {"archive/lz.cpp", "#include \"tables/ticker.h\"", true},
        {"sim/step.cpp", "#include \"shell/run_state.h\"", true},
        {"datagen/csv.cpp", "#include \"shell/entry.h\"", true},
        {"shell/entry.cpp", "#include \"apps/x.h\"", true},
        {"shell/entry.cpp", "#include \"tests/support/temp_dir.h\"", true},
        {"sim/step.cpp", "  #  include \"shell/run_state.h\"  // spaced", true},
        // The platform below the simulation.
        {"sim/locks.cpp", "#include \"kit/win32.h\"", false},
        {"sim/step.cpp", "#include \"kit/backend.h\"", true},
        {"state/log.cpp", "#include \"kit/null.h\"", true},
        {"tables/boards.cpp", "#include \"kit/sdl/sdl_internal.h\"", true},
        {"sim/step.cpp", "#include <unistd.h>", true},
        {"state/log.cpp", "#include <sys/stat.h>", true},
        {"tables/boards.cpp", "#include <pthread.h>", true},
        {"shell/window.cpp", "#include <SDL.h>", true},
        {"kit/common/graphics.cpp", "#include <png.h>", true},
        // No include at all.
        {"sim/step.cpp", "// #include \"shell/run_state.h\"", false},
        {"sim/step.cpp", "const char* s = \"#include \\\"shell/x.h\\\"\";", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!faultOf(c.file, c.line).empty(), c.fault) << c.file << ": " << c.line;
}

// The walk reads every source below every library folder, names the file and line, and leaves the
// folders that may include anything alone.
TEST(IncludeDirection, TheWalkFindsAFaultDeepInTheTree) {
    TempDir dir;
    fs::path root = dir.path();
    auto write = [&](const char* name, const char* text) { dir.write(name, text); };
    write("kit/kit.h", "#pragma once\n");
    write("kit/null/null_backend.cpp", "#include \"kit/kit.h\"\n\n#include \"sim/step.h\"\n");
    write("kit/null/notes.txt", "#include \"shell/entry.h\"\n");
    write("sim/step.cpp", "#include \"state/log.h\"\n");
    write("tests/sim/step_test.cpp", "#include \"shell/entry.h\"\n");
    write("tools/tool.cpp", "#include <unistd.h>\n");
    std::vector<std::string> faults = faultsBelow(root);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("kit/null/null_backend.cpp:3: ", 0), 0u) << faults[0];
}

}  // namespace
