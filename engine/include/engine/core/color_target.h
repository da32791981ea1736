#pragma once
// Something whose colour animation clips can drive (UI images and texts): clips with colour or alpha
// curves look for this interface on the components of their object.

#include "engine/core/math.h"

namespace engine {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color c) = 0;
};

}  // namespace engine
