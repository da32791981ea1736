#pragma once
// The props the game ships as models, built from boxes and cylinders in code.

#include <vector>

#include "glb_writer.h"

namespace modelgen {

/// A ward's hospital bed: a steel frame on four posts, a mattress, a check blanket (a texture) over its
/// foot end, a pillow, head and foot boards and one side rail. 0.96 m wide, 2.05 m long (along Z, the
/// head at +Z), 1.0 m high at the head posts; its origin sits on the floor under its middle.
Prop hospitalBed();

/// Every prop the tool writes.
std::vector<Prop> allProps();

}  // namespace modelgen
