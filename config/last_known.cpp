#include "config/last_known.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeading = "SkyTicker last known 1";
constexpr size_t kLargestText = 256 * 1024;  // a bulletin is a few kilobytes

const char* KindName(LastKnownKind kind) {
  return kind == LastKnownKind::Observation ? "observation" : "guidance";
}

std::string Checksum(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool UsableStation(std::string_view station) {
  if (station.size() < 3 || station.size() > 8) return false;
  for (char c : station)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string LastKnownFileText(LastKnownKind kind, std::string_view station, std::string_view text) {
  std::string out = kHeading;
  out += "\nkind ";
  out += KindName(kind);
  out += "\nstation ";
  out += station;
  out += "\nbytes " + std::to_string(text.size());
  out += "\nfnv1a " + Checksum(text);
  out += '\n';
  out += text;
  return out;
}

std::optional<std::string> LastKnownFromFile(std::string_view contents, LastKnownKind kind,
                                             std::string_view station) {
  const std::string head = LastKnownFileText(kind, station, "");
  // Everything up to the byte count must match exactly; then the count and checksum.
  const size_t countAt = head.find("\nbytes ");
  if (contents.substr(0, countAt + 7) != std::string_view(head).substr(0, countAt + 7)) return std::nullopt;
  std::string_view rest = contents.substr(countAt + 7);
  const size_t eol = rest.find('\n');
  if (eol == std::string_view::npos || eol == 0 || eol > 7) return std::nullopt;
  size_t bytes = 0;
  for (char c : rest.substr(0, eol)) {
    if (c < '0' || c > '9') return std::nullopt;
    bytes = bytes * 10 + static_cast<size_t>(c - '0');
  }
  rest = rest.substr(eol + 1);
  if (!rest.starts_with("fnv1a ") || rest.size() < 6 + 16 + 1 || rest[22] != '\n') return std::nullopt;
  const std::string_view sum = rest.substr(6, 16);
  const std::string_view text = rest.substr(23);
  if (text.size() != bytes || bytes == 0 || bytes > kLargestText || sum != Checksum(text))
    return std::nullopt;
  return std::string(text);
}

std::string LastKnownStore::PathFor(LastKnownKind kind, std::string_view station) const {
  if (folder_.empty() || !UsableStation(station)) return {};
  std::string name = kind == LastKnownKind::Observation ? "observation-" : "guidance-";
  for (char c : station) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  name += ".txt";
  return (fs::path(folder_) / name).string();
}

bool LastKnownStore::Save(LastKnownKind kind, std::string_view station, std::string_view text) const {
  const std::string path = PathFor(kind, station);
  if (path.empty() || text.empty() || text.size() > kLargestText) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return false;
  // Written beside the old file, readable by the user alone from the start, then renamed
  // over it: a crash leaves the old file or the new one, never half of one.
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  const std::string contents = LastKnownFileText(kind, station, text);
  size_t done = 0;
  bool ok = true;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> LastKnownStore::Load(LastKnownKind kind, std::string_view station) const {
  const std::string path = PathFor(kind, station);
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kLargestText + 256) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LastKnownFromFile(contents, kind, station);
}
