// The main of every test program: GoogleTest with the whole-process reset before each test, so a test
// passes alone, in any order (--gtest_shuffle) and repeated (--gtest_repeat) alike.
#include <gtest/gtest.h>

#include "tests/support/process_reset.h"

namespace {

// Runs before a test's fixture is made, so the fixture's SetUp builds on a fresh process.
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return RUN_ALL_TESTS();
}
