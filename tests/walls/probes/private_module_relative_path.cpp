// Must not compile from game or app code: the engine's private header by module relative path.
#include "anim/fire_events.h"
