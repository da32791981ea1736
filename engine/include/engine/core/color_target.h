#pragma once
// Something whose colour animation clips can drive (UI images and texts): clips with colour or alpha
// curves look for this interface on the components of their object.

#include "engine/core/math.h"

namespace engine {

class ColorTarget {
public:
    /// Implementers are components, destroyed through their owner.
    virtual ~ColorTarget() = default;
    /// The current colour (rgba, 0..1).
    virtual Color color() const = 0;
    /// Sets the colour the component draws with from now on.
    virtual void setColor(Color c) = 0;
};

}  // namespace engine
