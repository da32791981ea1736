#pragma once
// Android: the renderer's GL calls are all GL ES 3.0 core functions, which the NDK's libGLESv3 exports
// directly, so libepoxy's loader is not needed there.
#include <GLES3/gl3.h>
