#pragma once
// Text side of the downloader and the time-server clock: read tags, URLs, what a
// reply delivers.  Reply bytes are taken one byte per character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/endpoints.h"

// The process-wide pseudo-random generator: seeded from the seconds since midnight
// whenever a downloader or time-server component is created.
void RandomizeShared(float secondsSinceMidnight);
double SharedRandom();  // uniform in [0, 1)

// One draw of SharedRandom() scaled to an index 0..count-1 (count >= 1).
size_t SharedRandomIndex(size_t count);

// "obs-" / "gfs-" + station + a random number 0..9999.
std::string MakeReadTag(std::string_view prefix, std::string_view station);

std::string ObservationUrl(const Endpoints& endpoints, std::string_view station);
std::string GuidanceUrl(const Endpoints& endpoints, std::string_view station);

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
// no notification is raised.  The first reply byte is not used.
std::optional<Delivery> ExtractDelivery(std::string_view tag, std::string_view replyBytes);

// The two extraction rules on the text after the dropped first byte.
std::optional<std::string> ExtractObservation(std::string_view text, std::string_view station);
std::optional<std::string> ExtractGuidance(std::string_view text);
