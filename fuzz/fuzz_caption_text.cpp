// The caption text file (text.txt of the data folder) as Trytext reads it: each line and its seconds.
#include "engine/core/log.h"
#include "fuzz_file.h"
#include "game/story/trytext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::writeInput("text.txt", data, size);
    game::CaptionReader reader;
    if (!reader.open(path)) return 0;
    while (auto line = reader.readLine()) game::parseCaption(*line);
    reader.close();
    return 0;
}
