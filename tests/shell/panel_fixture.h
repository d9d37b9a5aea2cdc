// The test station with the panel's image sheets loaded under the headless kit, its fonts made and
// every drawing call recorded; helpers name the pictures that were drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/null.h"
#include "tests/support/headless_kit.h"
#include "tests/support/world_test.h"

// One picture drawn: what it is ("smallDigit1:7", "plate:32", "typeImage:2") and where.
struct Drawn {
    std::string picture;
    int x, y;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};
std::ostream& operator<<(std::ostream& out, const Drawn& d);

// The name of a picture by its handle: table name, a colon and the index in the table
// ("pictureA:2", "boardDigit0:10"), "sheetD" for a whole sheet, "lastN" for the board overlay, or "?".
std::string pictureName(int handle);

class PanelTest : public WithHeadlessKit<WorldTest> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The pictures drawn since the last clear, in order (DrawGraph and DrawExtendGraph).
    static std::vector<Drawn> pictures();
    // Only the pictures whose name starts with the prefix.
    static std::vector<Drawn> pictures(const std::string& prefix);
    // The texts drawn, in order.
    static std::vector<NullDrawRecord> texts();
    // The filled boxes drawn, in order.
    static std::vector<NullDrawRecord> boxes();
    static void clearDraws() { nullClearDrawLog(); }
};
