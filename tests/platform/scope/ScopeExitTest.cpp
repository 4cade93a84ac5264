#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scope/ScopeExit.h"

// The action runs exactly once, when the scope ends, whether it ends normally or by an exception.
TEST(ScopeExit, RunsItsActionOnceWhenTheScopeEndsEitherWay) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "an exception leaves the scope" : "the scope ends normally");
        int runs = 0;
        try {
            const platform::ScopeExit guard{[&runs] { ++runs; }};
            EXPECT_EQ(runs, 0) << "not before the scope ends";
            if (throws)
                throw std::runtime_error("falhou");
        } catch (const std::runtime_error&) {
            EXPECT_EQ(runs, 1) << "before the handler runs";
        }
        EXPECT_EQ(runs, 1);
    }
}
