#pragma once

#include "engine/core/Lifetime.h"

#include <gtest/gtest.h>

/// The owner of a test's own listeners and delayed calls (the ones that capture the test's locals):
/// they are dropped when the test ends, so none can call into a finished test.
inline engine::Lifetime& testLifetime() {
    static engine::Lifetime life;
    static const bool registered = [] {
        struct EndAtTestEnd : ::testing::EmptyTestEventListener {
            void OnTestEnd(const ::testing::TestInfo&) override { testLifetime().end(); }
        };
        ::testing::UnitTest::GetInstance()->listeners().Append(new EndAtTestEnd);
        return true;
    }();
    (void)registered;
    return life;
}

inline engine::LifetimeToken testOwner() {
    return testLifetime().token();
}
