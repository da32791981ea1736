// An input script as `run --headless --input` parses it.
#include <string>

#include "engine/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    engine::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
