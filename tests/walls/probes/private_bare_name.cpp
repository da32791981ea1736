// Must not compile from game or app code: the engine's private header by bare name.
#include "fire_events.h"
