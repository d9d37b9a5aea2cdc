// A test fixture around the test station: a fresh working folder (the log goes there), the station
// built, the log emptied; helpers read the log back.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_builder.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");
        world::buildStation();
        clearLogFile();
    }
    // The log's message parts (behind the date and time), one per line; texts are CP932 bytes.
    std::vector<std::string> logMessages() const {
        std::vector<std::string> out;
        std::stringstream s(dir.read(logFileName()));
        std::string line;
        while (std::getline(s, line)) out.push_back(line.size() > 18 ? line.substr(18) : "");
        return out;
    }
    // 1 when some log line contains the text.
    int logHas(const std::string& text) const {
        for (const std::string& m : logMessages()) {
            if (m.find(text) != std::string::npos) return 1;
        }
        return 0;
    }
    TempDir dir;
};
