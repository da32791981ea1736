// Makes the GL functions callable once a context is current: on the desktop it opens the GL loader
// (libepoxy) the first time; where the platform's GL library is linked (Android) there is nothing to do.
#pragma once

#include <string>

namespace engine::render::detail {

/// True when GL can be called; false, with `error` set, when the loader cannot be opened.
#if defined(__ANDROID__)
inline bool loadGl(std::string*) {
    return true;
}
#else
bool loadGl(std::string* error);
#endif

}  // namespace engine::render::detail
