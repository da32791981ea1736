// The screen the window hands to the UI: the safe area is the part of the window inside the display's
// usable bounds (in drawable pixels), with the display's density; the context is GL ES where the test
// environment asks for it (WF_GL=gles, the phone's path).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/display.h"
#include "support/world.h"

namespace {

TEST(Screen, TheSafeAreaIsTheWindowInsideTheDisplaysUsableBounds) {
    testing_support::World world;
    struct Case {
        const char* usable;  // the display's usable bounds "x,y,w,h", "" for SDL's own
        bool cut;            // whether they cut into the window
    };
    for (const Case& c : {Case{"", false}, Case{"0,0,100000,100000", false}, Case{"cut", true}}) {
        SCOPED_TRACE(c.usable);
        // The usable bounds are read when the window asks, so the hint is set first; "cut" keeps the
        // window's left 40 and top 20 pixels out (as a system bar would), found from where SDL put it.
        SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, c.cut ? "" : c.usable);
        std::string err;
        auto d = engine::render::Display::open(world.engine(),
                                               {.width = 320, .height = 180, .offscreen = true}, &err);
        ASSERT_TRUE(d) << err;
        if (std::getenv("WF_GL") && std::string(std::getenv("WF_GL")) == "gles") {
            EXPECT_TRUE(d->isGles());
        }
        engine::ScreenSafeArea a = world.engine().safeArea();
        if (c.cut) {
            SDL_Window* win = SDL_GL_GetCurrentWindow();
            ASSERT_NE(win, nullptr);
            int x = 0, y = 0;
            SDL_GetWindowPosition(win, &x, &y);
            const std::string hint = std::to_string(x + 40) + "," + std::to_string(y + 20) + ",100000,100000";
            SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, hint.c_str());
            d.reset();
            d = engine::render::Display::open(world.engine(),
                                              {.width = 320, .height = 180, .offscreen = true}, &err);
            ASSERT_TRUE(d) << err;
            a = world.engine().safeArea();
            EXPECT_EQ(a.x, 40);
            EXPECT_EQ(a.y, 20);
            EXPECT_EQ(a.w, 280);
            EXPECT_EQ(a.h, 160);
        } else {
            EXPECT_EQ(a.x, 0);
            EXPECT_EQ(a.y, 0);
            EXPECT_EQ(a.w, 320);
            EXPECT_EQ(a.h, 180);
        }
        EXPECT_GT(a.dpi, 0.f);
        d.reset();
    }
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "");
}

}  // namespace
