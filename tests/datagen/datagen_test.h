// The readers' test fixture: a fresh working folder with "user" and "Temp", the run's names set, gD
// and the readers' tables emptied, archives off. The tests' literals compile to CP932 as the game's
// do, so files, log lines and fields compare byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/databases.h"
#include "kit/asset_files.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/temp_dir.h"

class DatagenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
        std::snprintf(windowCaption, sizeof windowCaption, "test");
        productCode = "Vd2023";
        dataSetLetter = "a";
        timetableYear = 2023;
        systemDataYear = 2023;
        lastPlatform = 11;
        gC.logLevel = 0;
        std::memset(&gD, 0, sizeof gD);
        clearTrainTable();
        setBuiltInTrainTypes();
        for (int l = 0; l < 30; ++l) {
            std::snprintf(rosenName[l], sizeof rosenName[l], "---");
            rosenDirCopy[l] = rosenDirCheckCopy[l] = 0;
        }
        std::memset(sharyoName, 0, sizeof sharyoName);
        unyouhyouCount = 0;
        unyouCount = 0;
        unyouRowErrors = 0;
        SetUseDXArchiveFlag(0);
        boxes().clear();
        setMessageBoxHook([](const char* text) { boxes() += std::string(text) + "\n---\n"; });
        dir.write("user/.keep", "");
        dir.write("Temp/.keep", "");
        clearLogFile();
    }
    void TearDown() override {
        SetUseDXArchiveFlag(1);
        setMessageBoxHook(nullptr);
    }
    // The texts of the message boxes shown (headless, they are passed at once).
    static std::string& boxes() {
        static std::string shown;
        return shown;
    }

    void write(const std::string& name, const std::string& bytes) const { dir.write(name, bytes); }
    std::string log() const { return dir.read(logFileName()); }
    // The log's lines that begin with the prefix (the dumps have no date in front).
    std::vector<std::string> dumpLines(const std::string& prefix) const {
        std::vector<std::string> out;
        std::stringstream s(log());
        std::string line;
        while (std::getline(s, line))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    int logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    static std::string u8(const char* field) { return field; }

    TempDir dir;
};
