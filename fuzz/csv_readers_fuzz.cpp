// Fuzz target: every source-database reader over arbitrary bytes as its user file, in a working
// folder of its own. No reader may write outside its tables, and every count stays within its table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "datagen/databases.h"
#include "kit/files.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

const char* const kUserFiles[] = {"RosenDB", "SharyoDB", "ShubetsuDB", "UnyouhyouDB", "UnyouDB", "TrainDB",
                                  "BansenDB", "PathBase", "StationDB", "TrainNameDB", "ZahyouBase", "LockDB",
                                  "MSG3", "MSG5"};

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = openFile(name.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ready = 0;
    if (!ready) {
        std::filesystem::create_directories("csv_fuzz/user");
        std::filesystem::create_directories("csv_fuzz/Temp");
        std::filesystem::current_path("csv_fuzz");
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
        timetableYear = 2023;
        systemDataYear = 2023;
        lastPlatform = 11;
        // The user's own vehicle set: the vehicle reader needs no system file.
        writeFile("user\\Vd2023UserPngDataT.png", nullptr, 0);
        ready = 1;
    }
    gC.logLevel = 0;
    for (const char* name : kUserFiles) writeFile(std::string("user\\2023User") + name + ".csv", data, size);
    FILE* log = openFile("Vd2023Userx.log", "w");  // keep the log from growing run after run
    if (log) std::fclose(log);

    readRosenDB();
    readSharyoDB();
    readShubetsuDB();
    readUnyouDB();
    readTrainDB();
    readBansenDB();
    readPathBase();
    readStationDB();
    readTrainNameDB();
    readZahyouBase();

    if (gD.trainCount < 0 || gD.trainCount > kMaxTrainCount) __builtin_trap();
    if (gD.pathCount < 0 || gD.pathCount > kPaths - 1) __builtin_trap();
    if (gD.nodeCount < 0 || gD.nodeCount > kNodes - 1) __builtin_trap();
    if (gD.lockCount < 0 || gD.lockCount > kLocks - 1) __builtin_trap();
    if (gD.stationName[kUserNameCountSlot][0] > 60 || gD.trainName[kUserNameCountSlot][0] > 52) __builtin_trap();
    if (unyouhyouCount > kFormationRecords || unyouCount > kOperationRecords) __builtin_trap();
    for (int i = 0; i < gD.trainCount; ++i)
        if (trainTable[i].cars < 0 || trainTable[i].cars > 16) __builtin_trap();
    return 0;
}
