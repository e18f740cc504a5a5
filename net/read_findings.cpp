#include "net/read_findings.h"

#include <cstdio>

#include "decode/text_rules.h"
#include "net/extract.h"
#include "net/nist_clock.h"

namespace {

std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string Bytes(std::string_view reply) { return std::to_string(reply.size()) + " bytes"; }

}  // namespace

ReadFinding TextReadFinding(std::string_view tag, std::string_view reply) {
  const std::optional<DeliveryKind> kind = ReadTagKind(tag);
  if (!kind) return {false, "not an observation or guidance read"};
  const std::string station(Mid(tag, 5, 4));
  const std::optional<Delivery> delivery = ExtractDelivery(tag, reply);
  if (*kind == DeliveryKind::Observation) {
    if (!delivery) return {false, Bytes(reply) + " without a report of " + station};
    return {true, TrimEnd(delivery->text)};
  }
  // The guidance reader keeps only a text that carries the bulletin heading.
  if (!delivery || Mid(delivery->text, 8, 7) != "GFS MOS") {
    return {false, Bytes(reply) + " without a MAV bulletin for " + station};
  }
  return {true, "bulletin for " + std::string(Mid(delivery->text, 1, 4))};
}

ReadFinding DaytimeFinding(std::string_view reply) {
  const DaytimeReading r = ReadDaytimeLine(DropFirstByte(reply));
  if (!r.ok) {
    // A line of the daytime layout that the clock refuses says why in its own words.
    if (r.numericStart && r.problem != "not a daytime line") return {false, r.problem};
    return {false, Bytes(reply) + " that are not a daytime line"};
  }
  const UtcFields& f = r.fields;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d UTC", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return {true, buf};
}

ReadFinding PictureFinding(int width, int height) {
  return {true, "picture " + std::to_string(width) + "\xC3\x97" + std::to_string(height)};
}
