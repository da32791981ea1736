#pragma once
// The application's data folder (writable, the platform's) and the data files the game ships.

#include <string>

namespace engine {

/// Copies each file of the shipped folder `shipped` (read through the asset layer) into `dataDir` when
/// `dataDir` has no file of that name yet, so a first run finds them and a file put there is kept.
void seedDataFiles(const std::string& shipped, const std::string& dataDir);

}  // namespace engine
