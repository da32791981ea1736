// The application's cursor settings: what the window shows, and the trace of each change.
#include <gtest/gtest.h>

#include "support/world.h"

namespace {

TEST(Cursor, SettersChangeTheStateAndTraceOnlyChanges) {
    testing_support::World w;
    engine::Engine& e = w.engine();
    EXPECT_TRUE(e.cursorVisible);
    EXPECT_FALSE(e.cursorLocked);
    e.setCursorLocked(true);
    e.setCursorVisible(false);
    e.setCursorVisible(false);
    EXPECT_FALSE(e.cursorVisible);
    EXPECT_TRUE(e.cursorLocked);
    e.setCursor(true, false);  // "show and unlock the pointer"
    const auto lines = w.events("cursor");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find(R"("visible":false,"locked":true)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("visible":true,"locked":false)"), std::string::npos) << lines[2];
}

}  // namespace
