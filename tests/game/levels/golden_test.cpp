// Golden traces: three levels' scripts played headless, each trace's hash pinned in
// tests/game/golden/pins.txt and the trace itself kept beside it (a hundred JSON lines, diffable), so a
// change of frame order or of a behaviour fails with the first line that differs.
//
// After an intended change, write the new traces and pins and commit them with the change:
//   WF_UPDATE_GOLDEN=1 ctest --preset dev -R Golden
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct GoldenLevel {
    const char* scene;
    const char* input;
    double seconds;
};

// A door with a key and three scare zones, the hospital door with the red wall, a sliding door with the
// shadow's scare zones and chase.
const GoldenLevel kGoldenLevels[] = {
    {"Floor4_New", "Floor4_New.input", 29},
    {"Floor1_New", "Floor1_New.input", 38},
    {"Past3_After5", "Past3_After5.input", 22},
};

void PrintTo(const GoldenLevel& g, std::ostream* os) {
    *os << g.scene;
}

std::string goldenDir() {
    return std::string(WF_SOURCE_DIR) + "/tests/game/golden";
}

// FNV-1a, 64 bits, over every line and its newline.
std::uint64_t traceHash(const Lines& lines) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::string& l : lines) {
        for (unsigned char c : l) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ '\n') * 0x100000001b3ull;
    }
    return h;
}

std::string hex(std::uint64_t h) {
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}

// pins.txt: one "SCENE HASH LINES" line per level.
std::map<std::string, std::pair<std::string, std::size_t>> readPins() {
    std::map<std::string, std::pair<std::string, std::size_t>> pins;
    std::ifstream in(goldenDir() + "/pins.txt");
    std::string scene, hash;
    std::size_t lines = 0;
    while (in >> scene >> hash >> lines) pins[scene] = {hash, lines};
    return pins;
}

Lines readLines(const std::string& path) {
    std::ifstream in(path);
    Lines lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool updating() {
    const char* u = std::getenv("WF_UPDATE_GOLDEN");
    return u && *u && std::string(u) != "0";
}

class Golden : public ::testing::TestWithParam<GoldenLevel> {};

TEST_P(Golden, TraceMatchesItsPinnedHash) {
    const GoldenLevel& g = GetParam();
    const Lines trace = levels_fixture::playScript(g.scene, g.input, g.seconds);
    ASSERT_FALSE(trace.empty());
    const std::string tracePath = goldenDir() + "/" + g.scene + ".jsonl";
    const std::string hash = hex(traceHash(trace));

    if (updating()) {
        std::ofstream out(tracePath, std::ios::trunc);
        for (const std::string& l : trace) out << l << '\n';
        auto pins = readPins();
        pins[g.scene] = {hash, trace.size()};
        std::ofstream p(goldenDir() + "/pins.txt", std::ios::trunc);
        for (const auto& [scene, pin] : pins) p << scene << ' ' << pin.first << ' ' << pin.second << '\n';
        ASSERT_TRUE(out && p) << "cannot write the golden files under " << goldenDir();
        std::cout << "golden: " << g.scene << " pinned at " << hash << " (" << trace.size() << " lines)\n";
        return;
    }

    const auto pins = readPins();
    const auto pin = pins.find(g.scene);
    ASSERT_NE(pin, pins.end()) << "no pin for " << g.scene << " in " << goldenDir()
                               << "/pins.txt; write it with WF_UPDATE_GOLDEN=1 ctest --preset dev -R Golden";
    if (hash == pin->second.first) return;

    // The hash differs: show where, against the stored trace.
    const Lines expected = readLines(tracePath);
    std::size_t i = 0;
    while (i < expected.size() && i < trace.size() && expected[i] == trace[i]) ++i;
    ADD_FAILURE() << g.scene << ": trace hash " << hash << " (" << trace.size() << " lines), pinned "
                  << pin->second.first << " (" << pin->second.second << " lines)\n"
                  << "first difference at line " << i + 1 << " of " << tracePath << ":\n"
                  << "  expected: " << (i < expected.size() ? expected[i] : "<end of trace>") << "\n"
                  << "  actual:   " << (i < trace.size() ? trace[i] : "<end of trace>") << "\n"
                  << "If the change is intended: WF_UPDATE_GOLDEN=1 ctest --preset dev -R Golden, and commit "
                     "tests/game/golden/";
}

INSTANTIATE_TEST_SUITE_P(Levels, Golden, ::testing::ValuesIn(kGoldenLevels),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
