#pragma once
// Text side of the downloader and the time-server clock: read tags, URLs, what a
// reply delivers.  Reply bytes are taken one byte per character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.h"

// The process-wide pseudo-random generator: seeded from the seconds since midnight
// whenever a downloader or time-server component is created.
void RandomizeShared(float secondsSinceMidnight);
double SharedRandom();  // uniform in [0, 1)

// One draw of SharedRandom() scaled to an index 0..count-1 (count >= 1).
size_t SharedRandomIndex(size_t count);

// "obs-" / "gfs-" + station + a random number 0..9999.
std::string MakeReadTag(std::string_view prefix, std::string_view station);

// The list of observation templates that serves this station: the file list for
// identifiers beginning with K, the query list for every other one.
const std::string& ObservationTemplates(const Endpoints& endpoints, std::string_view station);

// Every URL of the station's list, in list order, and the first of them ("" when the
// list is empty).
std::vector<std::string> ObservationUrls(const Endpoints& endpoints, std::string_view station);
std::vector<std::string> GuidanceUrls(const Endpoints& endpoints, std::string_view station);
std::string ObservationUrl(const Endpoints& endpoints, std::string_view station);
std::string GuidanceUrl(const Endpoints& endpoints, std::string_view station);

// Which template of a list a read tries.  A read starts with the template that
// delivered last and goes on through the list (wrapping round to its start) until one
// delivers or each was tried once; so a dead first source costs nothing once a working
// one is known, and a read never tries more templates than the list holds.
class SourceCursor {
 public:
  // Begins a read over a list of count templates: the index to try first, or nullopt
  // for an empty list.
  std::optional<size_t> Begin(size_t count);
  // The try at Current() did not deliver: the index to try next, or nullopt when every
  // template of this read has been tried.
  std::optional<size_t> Failed();
  // The try at Current() delivered: later reads begin with it.
  void Delivered();

  size_t Current() const { return current_; }
  size_t Preferred() const { return preferred_; }

 private:
  size_t preferred_ = 0;
  size_t current_ = 0;
  size_t count_ = 0;
  size_t tried_ = 0;
};

// A station identifier that spans lines (holds a line feed or carriage return) can
// come from neither the chooser nor a sound settings file, and no report line can
// begin with it: such a station is refused before any read.
bool IsUsableStation(std::string_view station);

enum class DeliveryKind { Observation, Guidance };

struct Delivery {
  DeliveryKind kind;
  std::string text;
};

// The kind a completion with this tag is handled as ("obs" / "gfs" in its first
// three characters), or nullopt for any other tag.
std::optional<DeliveryKind> ReadTagKind(std::string_view tag);

// True for the tags of time-server reads ("tim" in the first three characters).
inline bool IsTimeTag(std::string_view tag) { return tag.substr(0, 3) == "tim"; }

// The reply without its first byte, which no rule reads (a daytime server sends a
// line feed first); an empty reply stays empty.
inline std::string_view DropFirstByte(std::string_view reply) {
  return reply.empty() ? reply : reply.substr(1);
}

// What a completed read with this tag and these reply bytes delivers, or nullopt when
// no notification is raised.
std::optional<Delivery> ExtractDelivery(std::string_view tag, std::string_view replyBytes);

// The observation of a station in a reply:
// - the first line holding the station, a blank, a six-character date-time group, "Z"
//   and a blank: for a K station from the station on, for any other station the line
//   after a line feed (the reply's first byte is not used, so a report in it is not
//   found); a type word ("METAR ", "SPECI ") that begins the line, also at the very
//   start of the reply, is left out;
// - a K station's report runs on over its continuation lines, every line feed turned
//   into a blank, up to the line that begins the next report (a type word, "TAF " or a
//   report head) or the end of the reply; any other station's report is its one line
//   (an untyped one must end in a line feed);
// - a reply that begins with an untyped report of the station delivers nothing: its
//   newest report cannot be read and every later one is older.
std::optional<std::string> ExtractObservation(std::string_view reply, std::string_view station);

// The MAV bulletin of a station in a reply, upper-cased, its lines joined by byte 255:
// - a reply with a PRE block delivers that block (the two characters after "<PRE>"
//   dropped), or only the station's block when it holds several stations' bulletins;
// - any other reply delivers the station's block of a plain-text bulletin: from the
//   line holding the station and "GFS MOS GUIDANCE" to the line before the first blank
//   line, "$$" line, control-character line or next guidance heading; carriage returns
//   at line ends are dropped, so the result equals what the PRE page of the same
//   bulletin delivers.
std::optional<std::string> ExtractGuidance(std::string_view reply, std::string_view station = {});
