// wf-modelgen [DIR]: writes every prop the game ships as DIR/NAME.glb (scenes/models by default).
#include <cstdio>
#include <string>

#include "props.h"

namespace {
// Every capital after the first character starts a new word, so a run of capitals splits up:
// "TVSet" becomes "t_v_set".
std::string fileName(const std::string& propName) {
    // "HospitalBed" -> "hospital_bed"
    std::string out;
    for (char c : propName) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    // The directory must already exist, since fopen creates files but not folders.
    const std::string dir = argc > 1 ? argv[1] : WF_DEFAULT_MODELS;
    for (const modelgen::Prop& p : modelgen::allProps()) {
        const std::vector<std::uint8_t> glb = modelgen::writeGlb(p);
        const std::string path = dir + "/" + fileName(p.name) + ".glb";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(glb.data(), 1, glb.size(), f) == glb.size();
        // fclose comes first in the expression so the file is closed even after a short write; its
        // result counts because buffered bytes may fail only when flushed here.
        if (f) ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            // Props written before the failure stay on disk.
            return 1;
        }
        std::printf("%s: %zu triangles, %zu bytes\n", path.c_str(), p.triangleCount(), glb.size());
    }
    return 0;
}
