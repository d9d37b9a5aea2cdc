// The kit's one handle table, and every kind of handle through the kit's calls: -1, a stale handle and
// another kind's handle are refused alike, by every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/asset_files.h"
#include "kit/backend.h"
#include "kit/common/handle_table.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/raw_files.h"
#include "kit/sound.h"
#include "kit/win32.h"
#include "tests/support/temp_dir.h"

TEST(HandleTable, FreedSlotsComeBackAndTheirOldHandlesStayStale) {
    HandleTable<int> table = makeHandleTable<int>(kHandleFont, 3);
    int a = handleAdd(table, 10), b = handleAdd(table, 20), c = handleAdd(table, 30);
    ASSERT_GT(a, 0);
    EXPECT_EQ(handleAdd(table, 40), -1);  // full
    EXPECT_EQ(*handleFind(table, b), 20);
    EXPECT_EQ(handleRemove(table, b), 0);
    EXPECT_EQ(handleRemove(table, b), -1);
    int d = handleAdd(table, 50);  // takes b's slot
    EXPECT_EQ(d & 0xFFFF, b & 0xFFFF);
    EXPECT_NE(d, b);
    EXPECT_EQ(handleFind(table, b), nullptr);
    EXPECT_EQ(*handleFind(table, d), 50);
    std::vector<int> handles, values;
    handleEach(table, [&](int h, int& v) {
        handles.push_back(h);
        values.push_back(v);
    });
    EXPECT_EQ(handles, (std::vector<int>{a, d, c}));  // in slot order
    EXPECT_EQ(values, (std::vector<int>{10, 50, 30}));
    handleClear(table);
    for (int h : {a, c, d}) EXPECT_EQ(handleFind(table, h), nullptr);
    EXPECT_EQ(handleAdd(table, 60) & 0xFFFF, 0);
}

TEST(HandleTable, OnlyItsOwnLiveHandlesAreFound) {
    HandleTable<int> table = makeHandleTable<int>(kHandleSound);
    int h = handleAdd(table, 7);
    HandleTable<int> other = makeHandleTable<int>(kHandleGraph);
    int foreign = handleAdd(other, 7);
    ASSERT_EQ(h & 0xFFFF, foreign & 0xFFFF);  // the same slot and generation, another kind
    const int refused[] = {-1, 0, foreign, h + 1 /* a slot it never had */, h ^ 0x00010000 /* generation */,
                           h | (int)0x80000000};
    for (int bad : refused) EXPECT_EQ(handleFind(table, bad), nullptr) << std::hex << bad;
    EXPECT_NE(handleFind(table, h), nullptr);
}

TEST(HandleTable, AGenerationComesBackOnlyAfter256Reuses) {
    HandleTable<int> table = makeHandleTable<int>(kHandleFile, 1);
    int first = handleAdd(table, 1);
    handleRemove(table, first);
    for (int n = 1; n < 256; ++n) {
        int h = handleAdd(table, 1);
        EXPECT_NE(h, first);
        EXPECT_NE(h, 0);
        handleRemove(table, h);
    }
    EXPECT_EQ(handleAdd(table, 1), first);
}

namespace {

struct KitHandles : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        selectBackend(nullBackend());
        nullResetBackend();
        ASSERT_EQ(DxLib_Init(), 0);
        dir.write("a.ogg", "OggS");
        dir.write("a.txt", "line\n");
    }
    void TearDown() override {
        DxLib_End();
        nullResetBackend();
    }
};

// One handle of every kind the kit hands out, and the call that tells whether a handle is live as that
// kind (0 or more when it is, -1 when not).
struct Kind {
    const char* name;
    int (*make)();
    int (*check)(int handle);
    int (*drop)(int handle);
};

const Kind kKinds[] = {
    {"graph", [] { return MakeGraph(4, 4); }, [](int h) { return GetGraphSize(h, nullptr, nullptr); },
     DeleteGraph},
    {"soft image", [] { return MakeSoftImage(4, 4); },
     [](int h) { return GetPixelSoftImage(h, 0, 0, nullptr, nullptr, nullptr); }, DeleteSoftImage},
    {"font", [] { return CreateFontToHandle("Tahoma", 12, -1, DX_FONTTYPE_NORMAL); },
     [](int h) { return GetDrawStringWidthToHandle("a", 1, h); }, DeleteFontToHandle},
    {"sound", [] { return LoadSoundMem("a.ogg"); }, [](int h) { return CheckSoundMem(h); }, DeleteSoundMem},
    {"file", [] { return FileRead_open("a.txt"); }, [](int h) { return (int)FileRead_tell(h); }, FileRead_close},
    {"search", [] {
         FileInfo info;
         return FileRead_findFirst("*.txt", &info);
     },
     nullptr /* a finished search and a bad handle both end with -1: only the close tells */, FileRead_findClose},
    {"named lock", [] { return createNamedLock("KitHandlesLock"); },
     [](int h) { return waitNamedLock(h) == 0 ? releaseNamedLock(h) : -1; }, closeNamedLock},
    {"critical section", createCriticalSection,
     [](int h) { return enterCriticalSection(h) == 0 ? leaveCriticalSection(h) : -1; }, deleteCriticalSection},
};

}  // namespace

TEST_F(KitHandles, EveryKindRefusesMinusOneAStaleHandleAndTheOtherKinds) {
    std::vector<int> live;
    for (const Kind& k : kKinds) {
        int h = k.make();
        ASSERT_GT(h, 0) << k.name;
        live.push_back(h);
    }
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& k = kKinds[i];
        if (k.check) {
            EXPECT_GE(k.check(live[i]), 0) << k.name;
        }
        EXPECT_EQ(k.drop(-1), -1) << k.name;
        for (size_t j = 0; j < std::size(kKinds); ++j)
            if (j != i) {
                EXPECT_EQ(k.drop(live[j]), -1) << k.name << " took a " << kKinds[j].name;
            }
    }
    // Every handle is still live after the wrong calls; dropped, it is stale, also once its slot is
    // taken again.
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& k = kKinds[i];
        ASSERT_EQ(k.drop(live[i]), 0) << k.name;
        int again = k.make();
        EXPECT_NE(again, live[i]) << k.name;
        EXPECT_EQ(k.drop(live[i]), -1) << k.name;
        if (k.check) {
            EXPECT_EQ(k.check(live[i]), -1) << k.name;
        }
        EXPECT_EQ(k.drop(again), 0) << k.name;
    }
}
