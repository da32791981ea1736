// Read, never compiled, by layers_selftest.cmake: as a file of the physics module these includes go up.
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/runtime/runtime.h"
#include "game/common/zone.h"
