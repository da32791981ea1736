// Must not compile from game or app code: the engine's private header by engine src path.
#include "engine/src/anim/fire_events.h"
