// The train table's reset and the train-type lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "state/game_data.h"
#include "state/train_record.h"

TEST(ClearTrainTable, SetsEveryRecordToItsResetValues) {
    // A nonzero pattern in every byte makes any field or padding byte that the reset skips show up
    // in the memcmp below.
    std::memset(trainTable, 0x5A, sizeof trainTable);
    std::memset(gD.trainDone, 0x11, sizeof gD.trainDone);
    // The count is set beforehand and checked at the end: the reset clears the records but leaves
    // gD.trainCount alone.
    gD.trainCount = 37;
    clearTrainTable();
    for (int i = 0; i < kTrainTableSize; ++i) {
        const TrainRecord& t = trainTable[i];
        // The done list is reset per index along with its record.
        ASSERT_EQ(gD.trainDone[i], -1);
        ASSERT_EQ(t.state, 0);
        ASSERT_EQ(t.destination, 0);
        ASSERT_EQ(t.arrivalWork, 0);
        ASSERT_EQ(t.category, 0);
        ASSERT_EQ(t.inPlatform, -1);
        ASSERT_EQ(t.outPlatform, -1);
        ASSERT_EQ(t.originNumber, -1);
        for (int16_t v : t.via) ASSERT_EQ(v, -1);
        for (int16_t v : t.route) ASSERT_EQ(v, -1);
        for (int16_t v : t.bVia) ASSERT_EQ(v, -1);
    }
    // Everything else, reserved bytes and texts included, is zero.
    TrainRecord expected;
    // Zeroing the whole record first also zeroes its padding, so memcmp compares a fully defined
    // image.
    std::memset(&expected, 0, sizeof expected);
    for (auto& v : expected.via) v = -1;
    for (auto& v : expected.route) v = -1;
    for (auto& v : expected.bVia) v = -1;
    expected.inPlatform = expected.outPlatform = expected.originNumber = -1;
    // One record is compared in full, byte for byte, beyond the named fields checked in the loop
    // above.
    EXPECT_EQ(std::memcmp(&trainTable[500], &expected, sizeof expected), 0);
    EXPECT_EQ(gD.trainCount, 37);
}

TEST(FindShubetsuByMark, FirstUsedTypeWithTheWholeMark) {
    // Zeroing the table leaves every mark shorter than four bytes terminated, and leaves slot 0
    // empty.
    std::memset(gD.shubetsuTable, 0, sizeof gD.shubetsuTable);
    auto set = [](int i, const char* mark, int8_t attrA) {
        // At most four bytes are copied and no terminator is added, so "ABCD" fills its mark
        // completely.
        std::memcpy(gD.shubetsuTable[i].mark, mark, strnlen(mark, 4));
        gD.shubetsuTable[i].typeAttrA = attrA;
    };
    set(1, "快", 1);
    set(2, "特", -2);   // unused slot
    set(3, "特", 0);
    set(4, "急", 0);
    set(5, "急", 0);
    set(6, "\x95\x5c", 0);  // 表: a second byte that is also an ASCII backslash
    set(7, "ABCD", 0);      // four bytes, no terminator
    struct Case {
        const char* mark;
        int index;
    } cases[] = {
        {"", 0}, {"快", 1}, {"特", 3}, {"急", 4}, {"表", 6}, {"ABCD", 7}, {"ABC", 0}, {"快速", 0}, {"無", 0},
    };
    // The message prints the expected index of the failing case.
    for (const Case& c : cases) EXPECT_EQ(findShubetsuByMark(c.mark), c.index) << c.index;
}
