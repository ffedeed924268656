#include "support/TestWorld.h"

#include <gtest/gtest.h>

TEST(Lifecycle, Smoke) {
    Recorder::Calls().clear();
    TestWorld w;
    auto* r = w.Add<Recorder>("a");
    w.Tick();
    EXPECT_GE(Recorder::Calls().size(), 4u);
    (void)r;
}
