// Compiles with a game subsystem's or the app's include path: the engine's public headers and the game's.
#include "engine/anim/animation.h"
#include "engine/core/scene.h"
#include "game/world/doors.h"
