// The game on Android: SDL's Java activity loads libmain.so and calls this (SDL_main.h renames it). The
// data is the pack in the app package's assets; preferences and the data folder are the app's storage.
#include <SDL.h>

#include "engine/play/play.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

int main(int, char**) {
    engine::RuntimeOptions o;
    o.dataPack = "data.wfpak";  // an asset of the package: SDL's RWops read it there
    o.headless = false;
    o.cacheDir = engine::Prefs::defaultDir() + "/cache";
    o.registerTypes = game::registerGameTypes;
    engine::Runtime rt(o);
    engine::PlayOptions po;
    po.display.fullscreen = true;
    return engine::play(rt, po);
}
