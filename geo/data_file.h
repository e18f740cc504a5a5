#pragma once
// The map's data files (the base map, the town names) are read whole, parsed by their
// type's own Parse, and kept once per file for the life of the process.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace geo_file {

// T::Parse over the whole file; the error names the file.
template <class T>
std::optional<T> LoadWhole(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = path + " cannot be read";
    return std::nullopt;
  }
  std::ostringstream all;
  all << file.rdbuf();
  const std::string bytes = std::move(all).str();
  std::string why;
  std::optional<T> parsed = T::Parse(bytes, &why);
  if (!parsed && error) *error = path + ": " + why;
  return parsed;
}

// Keyed by the file itself, so every folder that links to the same file shares one
// copy.  Copies stay for the life of the process: callers keep the pointer.  A missing
// or damaged file is tried again next time: the user may mend it.
template <class T>
const T* Shared(const std::string& folder, const std::string& fileName, std::string* error) {
  static std::map<std::string, T> loaded;
  const std::string path = folder + "/" + fileName;
  std::error_code failed;
  std::string key = std::filesystem::canonical(path, failed).string();
  if (failed) key = path;
  if (auto it = loaded.find(key); it != loaded.end()) {
    if (error) error->clear();
    return &it->second;
  }
  std::optional<T> parsed = T::Load(path, error);
  if (!parsed) return nullptr;
  return &loaded.emplace(key, std::move(*parsed)).first->second;
}

}  // namespace geo_file
