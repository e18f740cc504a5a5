#pragma once
// The last known observation and guidance bulletin, kept in the user's cache folder so
// that a start without a network shows them (with their age) at once.  One file per
// kind and station, written whole beside the old one and renamed over it, readable by
// the user alone.  A file is believed only when its heading, station, length and
// checksum all agree; anything else is ignored (and replaced by the next good read).
#include <optional>
#include <string>
#include <string_view>

enum class LastKnownKind { Observation, Guidance };

// The file's contents for a text.
std::string LastKnownFileText(LastKnownKind kind, std::string_view station, std::string_view text);
// The text a file's contents hold for this kind and station; nullopt when they are
// damaged or belong to another kind or station.
std::optional<std::string> LastKnownFromFile(std::string_view contents, LastKnownKind kind,
                                             std::string_view station);

class LastKnownStore {
 public:
  // folder: where the files live (made on the first save); empty keeps nothing.
  explicit LastKnownStore(std::string folder) : folder_(std::move(folder)) {}

  // The file of a kind and station; empty for a station identifier that cannot name a
  // file (only letters and digits, 3 to 8 of them, are used in a name).
  std::string PathFor(LastKnownKind kind, std::string_view station) const;

  // False when nothing could be written (no folder, no room, no permission).
  bool Save(LastKnownKind kind, std::string_view station, std::string_view text) const;
  std::optional<std::string> Load(LastKnownKind kind, std::string_view station) const;

 private:
  std::string folder_;
};
