#pragma once
// Reading library files (clips.json, animators.json): the files of a folder and error reports that name
// the file, the JSON path and what is wrong.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.h"

namespace engine::anim_detail {

struct Report {
    std::string file;
    std::vector<std::string>* errors;
    void operator()(const std::string& path, const std::string& msg) const;
};

/// Names are global across a library's files: `firstFile` maps each name to the file that defined it. A name
/// another file already defined is reported (`what` names the kind) and refused, so one scene's entry never
/// silently replaces another's; reading the same file again may replace its own entries.
bool claimName(std::unordered_map<std::string, std::string>& firstFile, const std::string& name,
               const std::string& path, const char* what, const Report& r);

/// DIR/NAME.json (when present), then DIR/NAME/*.json in name order.
std::vector<std::string> libraryFiles(const std::string& dir, const std::string& name);

/// Reads a library file into `root`; reports and returns false when it cannot be read or parsed, or when
/// it is not an object with `key` holding an object.
bool readLibrary(const std::string& path, const char* key, Value& root, const Value*& entries,
                 const Report& r);

bool number(const Value& v, float& out);

}  // namespace engine::anim_detail
