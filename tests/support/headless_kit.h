// The headless kit around a test: started on the null backend from its defaults in SetUp, ended in
// TearDown. WithHeadlessKit<Base> puts it around another fixture (Base's SetUp runs first, its
// TearDown last); HeadlessKitTest is the plain one.
#pragma once

#include <gtest/gtest.h>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"

// The null backend chosen and reset, then the kit started (a fatal failure when it does not start).
inline void startHeadlessKit() {
    selectBackend(nullBackend());
    nullResetBackend();
    ASSERT_EQ(DxLib_Init(), 0);
}

// The kit ended (every handle goes) and the null backend back at its defaults.
inline void endHeadlessKit() {
    DxLib_End();
    nullResetBackend();
}

template <class Base>
class WithHeadlessKit : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_NO_FATAL_FAILURE(startHeadlessKit());
    }
    void TearDown() override {
        endHeadlessKit();
        Base::TearDown();
    }
};

using HeadlessKitTest = WithHeadlessKit<::testing::Test>;
