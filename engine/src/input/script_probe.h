#pragma once
// The input-script verb `probe ID [FIELD...]`: one "probe" trace event with the object's world position,
// its rotation (Euler degrees) and the named fields of its components. Internal to the input layer.

namespace engine {

class Engine;
struct InputCommand;

namespace detail {
void traceProbe(Engine& e, const InputCommand& c);
}  // namespace detail

}  // namespace engine
