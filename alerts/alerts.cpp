/*
 * Turns a reply of the public alerts service into Alert values and builds every displayed text
 * from them. ReadAlerts checks the envelope and hands each feature to ReadFeature. ReadFeature
 * copies properties through AlertPlainText and ParseAlertTime, and drops a feature that lacks an
 * id, an event or a readable time. AlertsInForce then filters and sorts the alerts; the banner,
 * window, CLI and notice builders rely on that order. AlertAnnouncer keeps the keys it has
 * announced across calls, and ReplyFreshUntil with ParseHttpDate turns HTTP cache headers into a
 * reuse deadline.
 */
#include "alerts/alerts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

#include "net/utc_time.h"

namespace {

using Json = nlohmann::json;

// Longest kept text of each field: a description of several pages is still shown,
// a reply of megabytes in one field is not.
constexpr size_t kShortField = 200;
// Descriptions and instructions get the long limit, and areaDesc a quarter of it (2000). Ids,
// headlines and URLs get twice kShortField (400).
constexpr size_t kLongField = 8000;
constexpr size_t kMaxReferences = 50;
// Upper bound on how long ReplyFreshUntil lets a reply be reused, whatever its headers allow.
constexpr int64_t kMaxFreshSeconds = 3600;

// The month range is tested first, so utc::DaysInMonth is only reached with a month from 1 to 12;
// a 30 February then fails the day test.
bool DaysInMonthOk(int y, unsigned m, unsigned d) {
  return m >= 1 && m <= 12 && d >= 1 && d <= static_cast<unsigned>(utc::DaysInMonth(y, static_cast<int>(m)));
}

// Exactly n digits at text[pos]; advances pos.
std::optional<int> Digits(std::string_view text, size_t& pos, size_t n) {
  // On failure pos stays where it was. On success it moves past the n digits: "2026-12" with n 4
  // gives 2026 and leaves pos on the '-'.
  if (pos + n > text.size()) return std::nullopt;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  pos += n;
  return v;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::string TextField(const Json& props, const char* key, size_t maxChars, bool lines) {
  const auto it = props.find(key);
  // A missing or non-string value gives an empty string, which ReadFeature treats as absent; for
  // id and event that means skipping the feature.
  if (it == props.end() || !it->is_string()) return {};
  return AlertPlainText(it->get_ref<const std::string&>(), maxChars, lines);
}

// A time that is missing or null is none; one that is there but no date makes the
// whole alert unusable (ok false): its end would be a guess.
std::optional<int64_t> TimeField(const Json& props, const char* key, bool& ok) {
  const auto it = props.find(key);
  if (it == props.end() || it->is_null()) return std::nullopt;
  // ok is only ever cleared, never set, so one bad time among the five calls sharing the flag
  // rejects the whole feature.
  if (!it->is_string()) {
    ok = false;
    return std::nullopt;
  }
  const auto t = ParseAlertTime(it->get_ref<const std::string&>());
  if (!t) ok = false;
  return t;
}

std::vector<std::string> References(const Json& props) {
  std::vector<std::string> out;
  const auto it = props.find("references");
  if (it == props.end() || !it->is_array()) return out;
  for (const Json& ref : *it) {
    // The limit is checked before each reference object. An object that carries both identifier
    // and @id contributes both, so a Cancel or Update can match by either form.
    if (out.size() >= kMaxReferences) break;
    if (!ref.is_object()) continue;
    for (const char* key : {"identifier", "@id"}) {
      const auto v = ref.find(key);
      if (v != ref.end() && v->is_string() && !v->get_ref<const std::string&>().empty())
        out.push_back(AlertPlainText(v->get_ref<const std::string&>(), kShortField * 2));
    }
  }
  return out;
}

std::optional<Alert> ReadFeature(const Json& feature) {
  if (!feature.is_object()) return std::nullopt;
  const auto p = feature.find("properties");
  if (p == feature.end() || !p->is_object()) return std::nullopt;
  const Json& props = *p;
  Alert a;
  a.id = TextField(props, "id", kShortField * 2, false);
  a.event = TextField(props, "event", kShortField, false);
  if (a.id.empty() || a.event.empty()) return std::nullopt;
  // The URL comes from the feature itself, not from properties, and lets a reference by URL find
  // this alert.
  const auto url = feature.find("id");
  if (url != feature.end() && url->is_string())
    a.url = AlertPlainText(url->get_ref<const std::string&>(), kShortField * 2);
  a.severity = TextField(props, "severity", 20, false);
  // The rank is taken before the empty text is replaced; an empty severity and the text "Unknown"
  // both rank Unknown.
  a.rank = SeverityFromText(a.severity);
  if (a.severity.empty()) a.severity = "Unknown";
  a.urgency = TextField(props, "urgency", 20, false);
  a.certainty = TextField(props, "certainty", 20, false);
  a.headline = TextField(props, "headline", kShortField * 2, false);
  a.description = TextField(props, "description", kLongField, true);
  a.instruction = TextField(props, "instruction", kLongField, true);
  a.status = TextField(props, "status", 20, false);
  a.messageType = TextField(props, "messageType", 20, false);
  a.areaDesc = TextField(props, "areaDesc", kLongField / 4, false);
  a.senderName = TextField(props, "senderName", kShortField, false);
  bool timesOk = true;
  a.sent = TimeField(props, "sent", timesOk);
  a.effective = TimeField(props, "effective", timesOk);
  a.onset = TimeField(props, "onset", timesOk);
  a.expires = TimeField(props, "expires", timesOk);
  a.ends = TimeField(props, "ends", timesOk);
  if (!timesOk) return std::nullopt;
  a.references = References(props);
  return a;
}

// The start used for sorting and for the window's From line: onset, else effective, else sent. It
// is none only when all three are missing.
std::optional<int64_t> StartOf(const Alert& a) {
  if (a.onset) return a.onset;
  if (a.effective) return a.effective;
  return a.sent;
}

bool Names(const Alert& by, const Alert& target) {
  for (const std::string& ref : by.references) {
    // An empty url is never compared, so a blank reference cannot match an alert that had no
    // feature id.
    if (ref == target.id || (!target.url.empty() && ref == target.url)) return true;
  }
  return false;
}

// Appends one UTF-8 character starting at s[i] when it is well formed; returns its
// length, or 0.
size_t Utf8Length(std::string_view s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller keeps i < s.size(); only the continuation bytes are bounds-checked.
  const unsigned char c = b(i);
  size_t n = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // Leads C0, C1, continuation bytes and anything above F4 fall to the else branch and are
  // refused.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong three- and four-byte forms, code points past 10FFFF and UTF-16 surrogates are
  // refused. For C3 A9, cp = (0x03 << 6) | 0x29 = 0xE9 and n is 2.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// Only blanks and line breaks are trimmed, since AlertPlainText has already turned every other
// white or control character into one of them.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  size_t start = 0;
  while (start < s.size() && (s[start] == ' ' || s[start] == '\n')) ++start;
  return s.substr(start);
}

std::string LowerAsciiCopy(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 out of tolower's undefined range of arguments.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

AlertSeverity SeverityFromText(std::string_view text) {
  // Comparison is on a lowercased copy, so "SEVERE" and "severe" both rank Severe.
  const std::string t = LowerAsciiCopy(text);
  if (t == "extreme") return AlertSeverity::Extreme;
  if (t == "severe") return AlertSeverity::Severe;
  if (t == "moderate") return AlertSeverity::Moderate;
  if (t == "minor") return AlertSeverity::Minor;
  return AlertSeverity::Unknown;
}

AlertsReply ReadAlerts(std::string_view bytes) {
  AlertsReply out;
  // The size limit is checked before parsing, so an oversized body is never parsed.
  if (bytes.size() > kMaxAlertsReplyBytes) {
    out.error = "reply larger than " + std::to_string(kMaxAlertsReplyBytes) + " bytes";
    return out;
  }
  // With exceptions off, malformed input yields a discarded value instead of throwing.
  const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    out.error = "the reply is not JSON";
    return out;
  }
  const auto type = doc.is_object() ? doc.find("type") : doc.end();
  if (!doc.is_object() || type == doc.end() || !type->is_string() ||
      type->get_ref<const std::string&>() != "FeatureCollection") {
    out.error = "the reply is not a FeatureCollection";
    return out;
  }
  const auto features = doc.find("features");
  if (features == doc.end() || !features->is_array()) {
    out.error = "the reply's features are not a list";
    return out;
  }
  // Too many features rejects the whole reply rather than reading part of it.
  if (features->size() > kMaxAlertFeatures) {
    out.error = "the reply holds " + std::to_string(features->size()) + " alerts, more than " +
                std::to_string(kMaxAlertFeatures);
    return out;
  }
  // Each feature is read on its own; a bad one only raises skipped, and the rest keep reply order.
  for (const Json& feature : *features) {
    if (auto a = ReadFeature(feature)) {
      out.alerts.push_back(std::move(*a));
    } else {
      ++out.skipped;
    }
  }
  return out;
}

std::optional<int64_t> ParseAlertTime(std::string_view t) {
  size_t pos = 0;
  const auto year = Digits(t, pos, 4);
  if (!year || !Expect(t, pos, '-')) return std::nullopt;
  const auto month = Digits(t, pos, 2);
  if (!month || !Expect(t, pos, '-')) return std::nullopt;
  const auto day = Digits(t, pos, 2);
  // Date and time may be separated by 'T', 't' or a blank.
  if (!day || pos >= t.size() || (t[pos] != 'T' && t[pos] != 't' && t[pos] != ' ')) return std::nullopt;
  ++pos;
  const auto hour = Digits(t, pos, 2);
  if (!hour || !Expect(t, pos, ':')) return std::nullopt;
  const auto minute = Digits(t, pos, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  // Seconds are optional. A fraction after '.' or ',' needs at least one digit; it is read but
  // dropped.
  if (pos < t.size() && t[pos] == ':') {
    ++pos;
    const auto s = Digits(t, pos, 2);
    if (!s) return std::nullopt;
    second = *s;
    if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
      ++pos;
      const size_t start = pos;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
      if (pos == start) return std::nullopt;
    }
  }
  // Second 60 passes as a leap second and is counted as 59 below.
  if (!DaysInMonthOk(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) || *hour > 23 ||
      *minute > 59 || second > 60)
    return std::nullopt;
  int offset = 0;
  if (pos < t.size() && (t[pos] == 'Z' || t[pos] == 'z')) {
    ++pos;
  } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
    const int sign = t[pos] == '-' ? -1 : 1;
    ++pos;
    const auto oh = Digits(t, pos, 2);
    if (!oh) return std::nullopt;
    // The colon in the offset is optional, so "+0530" and "+05:30" both give 19800 seconds.
    if (pos < t.size() && t[pos] == ':') ++pos;
    const auto om = Digits(t, pos, 2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    offset = sign * (*oh * 3600 + *om * 60);
  } else {
    return std::nullopt;  // a time without a zone is no particular time
  }
  // Anything after the zone, even a blank, rejects the text.
  if (pos != t.size()) return std::nullopt;
  // Local time minus the offset is UTC: "2026-12-13T10:49:00-06:00" gives offset -21600, so the
  // result is 16:49 UTC that day.
  return utc::ToSeconds({*year, *month, *day, *hour, *minute, std::min(second, 59)}) - offset;
}

std::optional<int64_t> AlertEnd(const Alert& a) { return a.ends ? a.ends : a.expires; }

std::vector<Alert> AlertsInForce(const std::vector<Alert>& alerts, int64_t nowUtc) {
  // Only Actual alerts take part, so an Exercise or Test Cancel cannot hide a real alert. Pointers
  // avoid copies until an alert is kept.
  std::vector<const Alert*> actual;
  for (const Alert& a : alerts) {
    if (a.status == "Actual") actual.push_back(&a);
  }
  std::vector<Alert> out;
  for (const Alert* a : actual) {
    if (a->messageType == "Cancel") continue;
    const auto end = AlertEnd(*a);
    // An end equal to nowUtc already counts as over; an alert with no end stays.
    if (end && *end <= nowUtc) continue;
    // Cancelled, or replaced by an update that is itself in the reply.
    const bool superseded = std::any_of(actual.begin(), actual.end(), [&](const Alert* other) {
      return other != a && (other->messageType == "Cancel" || other->messageType == "Update") &&
             Names(*other, *a);
    });
    if (superseded) continue;
    // The same alert twice in one reply is shown once.
    if (std::any_of(out.begin(), out.end(), [&](const Alert& kept) { return kept.id == a->id; }))
      continue;
    // Of duplicate ids, the first in reply order is the one kept.
    out.push_back(*a);
  }
  // The sort keys are rank (Extreme first), then having a start, then the start, then the event.
  // Alerts equal on all four keep their reply order.
  std::stable_sort(out.begin(), out.end(), [](const Alert& x, const Alert& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    const auto sx = StartOf(x), sy = StartOf(y);
    if (sx.has_value() != sy.has_value()) return sx.has_value();
    if (sx && *sx != *sy) return *sx < *sy;
    return x.event < y.event;
  });
  return out;
}

std::string AlertPlainText(std::string_view text, size_t maxChars, bool keepLineBreaks) {
  std::string out;
  // chars counts characters, not bytes, so out may need more than maxChars bytes; the reservation
  // allows twice that.
  out.reserve(std::min(text.size(), maxChars * 2));
  size_t chars = 0;
  bool cut = false;
  auto blank = [&] {
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') {
      out += ' ';
      ++chars;
    }
  };
  for (size_t i = 0; i < text.size();) {
    // cut is set only when text remains after maxChars characters, so a text of exactly maxChars
    // characters gets no ellipsis.
    if (chars >= maxChars) {
      cut = true;
      break;
    }
    uint32_t cp = 0;
    const size_t n = Utf8Length(text, i, cp);
    // A malformed byte becomes '?' and only that one byte is skipped, so the next byte gets its
    // own chance to start a character.
    if (n == 0) {
      out += '?';
      ++chars;
      ++i;
      continue;
    }
    if (cp == '\n' && keepLineBreaks) {
      // Blanks before a line break are dropped, and no break is written while out is still empty.
      while (!out.empty() && out.back() == ' ') {
        out.pop_back();
        --chars;
      }
      // At most one empty line between paragraphs.
      const size_t len = out.size();
      if (!(len >= 2 && out[len - 1] == '\n' && out[len - 2] == '\n') && !out.empty()) {
        out += '\n';
        ++chars;
      }
    } else if (cp == '\r' && keepLineBreaks) {
      // CR LF and a lone CR both end a line.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        // For CR LF the CR is skipped and the following LF makes the break, so the pair counts as
        // one break.
        ++i;
        continue;
      }
      out += '\n';
      ++chars;
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 ||
               cp == 0x2029 || cp == ' ') {
      // Without keepLineBreaks, CR and LF land here too (both are below 0x20) and become blanks.
      // blank() writes a space only after a character that is neither blank nor break, which
      // collapses runs.
      blank();
    } else {
      out.append(text.substr(i, n));
      ++chars;
    }
    i += n;
  }
  // Leading and trailing blanks and breaks go before the room for the ellipsis is measured.
  out = Trimmed(std::move(out));
  if (cut) {
    // Room for the ellipsis: drop whole characters (never half of one).
    while (!out.empty() && chars + 1 > maxChars) {
      // back walks over continuation bytes (10xxxxxx) to the first byte of the last character.
      // With maxChars 5 and "abcdefg", out is "abcde"; one character is dropped, and with the
      // ellipsis the result is five characters.
      size_t back = out.size() - 1;
      while (back > 0 && (static_cast<unsigned char>(out[back]) & 0xC0) == 0x80) --back;
      out.erase(back);
      --chars;
    }
    out = Trimmed(std::move(out)) + "\xE2\x80\xA6";
  }
  return out;
}

std::string UtcClockText(int64_t t) {
  const utc::Civil c = utc::FromSeconds(t);
  char buf[16];
  // "HH:MM UTC" needs 9 characters and the terminator, well inside buf.
  std::snprintf(buf, sizeof buf, "%02d:%02d UTC", c.hour, c.minute);
  return buf;
}

std::string UtcDateTimeText(int64_t t) {
  const utc::Civil c = utc::FromSeconds(t);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d ", c.year, c.month, c.day);
  // buf is joined with the clock text, giving "YYYY-MM-DD HH:MM UTC".
  return buf + UtcClockText(t);
}

std::string AlertCliLine(const Alert& a) {
  const auto end = AlertEnd(a);
  // The severity is cut to 20 characters here; the event and headline were already made plain when
  // read.
  std::string line = AlertPlainText(a.severity, 20) + " | " + a.event + " | ";
  line += end ? "until " + UtcDateTimeText(*end) : std::string("until further notice");
  line += " | ";
  line += a.headline;
  return line;
}

AlertBannerModel BuildAlertBanner(const std::vector<Alert>& inForce) {
  AlertBannerModel b;
  if (inForce.empty()) return b;
  // inForce is expected in AlertsInForce order, so the first alert is the most severe and sets the
  // colour. With three alerts the text ends in " +2 more".
  const Alert& first = inForce.front();
  b.shown = true;
  b.severity = first.rank;
  b.text = AlertPlainText(first.event, kBannerEventChars);
  const auto end = AlertEnd(first);
  b.text += end ? " until " + UtcClockText(*end) : std::string(" until further notice");
  if (inForce.size() > 1) b.text += " +" + std::to_string(inForce.size() - 1) + " more";
  // The tip falls back to the event when there is no headline.
  b.tip = AlertPlainText(first.headline.empty() ? first.event : first.headline, 200);
  return b;
}

AlertRgb AlertColour(AlertSeverity s) {
  switch (s) {
    case AlertSeverity::Extreme:
    case AlertSeverity::Severe:
      return {204, 0, 0};
    case AlertSeverity::Moderate:
      return {255, 140, 0};
    case AlertSeverity::Minor:
      return {255, 215, 0};
    // Unknown leaves the switch, as would any value not listed, and gets grey.
    case AlertSeverity::Unknown:
      break;
  }
  return {128, 128, 128};
}

std::string AlertsWindowText(const std::vector<Alert>& inForce, std::string_view status) {
  std::string out;
  // A status line, when given, is set apart by an empty line.
  if (!status.empty()) {
    out += status;
    out += "\n\n";
  }
  if (inForce.empty()) out += "No alerts in force.\n";
  for (const Alert& a : inForce) {
    out += a.severity + ": " + a.event + "\n";
    if (!a.headline.empty()) out += a.headline + "\n";
    if (!a.areaDesc.empty()) out += "Area: " + a.areaDesc + "\n";
    if (const auto start = StartOf(a)) out += "From: " + UtcDateTimeText(*start) + "\n";
    const auto end = AlertEnd(a);
    out += "Until: " + (end ? UtcDateTimeText(*end) : std::string("further notice")) + "\n";
    if (!a.senderName.empty()) out += "Issued by: " + a.senderName + "\n";
    if (!a.description.empty()) out += "\n" + a.description + "\n";
    if (!a.instruction.empty()) out += "\nWhat to do:\n" + a.instruction + "\n";
    out += "\n";
  }
  return out;
}

AlertNotice NoticeFor(const Alert& a) {
  AlertNotice n;
  // The id was read as a single line, so it holds no '\n' and the separator keeps id and type
  // apart. An Update of a known alert therefore gets a new key.
  n.key = a.id + '\n' + a.messageType;
  n.summary = AlertPlainText(a.event, kNoticeSummaryChars);
  if (!a.headline.empty()) {
    n.body = AlertPlainText(a.headline, kNoticeBodyChars);
  } else {
    const auto end = AlertEnd(a);
    n.body = AlertPlainText(
        a.event + (end ? " until " + UtcDateTimeText(*end) : std::string(" until further notice")),
        kNoticeBodyChars);
  }
  n.critical = a.rank == AlertSeverity::Extreme || a.rank == AlertSeverity::Severe;
  return n;
}

std::string EscapeNoticeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::vector<AlertNotice> AlertAnnouncer::Due(const std::vector<Alert>& inForce) {
  std::vector<AlertNotice> out;
  // started_ is set for the whole call, so only the first call after construction or Reset
  // filters.
  const bool first = !started_;
  started_ = true;
  for (const Alert& a : inForce) {
    AlertNotice n = NoticeFor(a);
    // The key is recorded before the first-reading filter. A non-critical alert present at start
    // is marked seen and is not announced later, unless its message type changes.
    if (!seen_.insert(n.key).second) continue;
    if (first && !n.critical) continue;
    out.push_back(std::move(n));
  }
  return out;
}

void AlertAnnouncer::Reset() {
  started_ = false;
  seen_.clear();
}

std::optional<int64_t> ParseHttpDate(std::string_view t) {
  // "Sun, 13 Dec 2026 10:49:41 GMT"
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The weekday before the comma is not checked; parsing starts after ", ".
  const size_t comma = t.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  size_t pos = comma + 2;
  const auto day = Digits(t, pos, 2);
  // The length check leaves room for the month name and the blank after it before they are
  // compared.
  if (!day || !Expect(t, pos, ' ') || pos + 4 > t.size()) return std::nullopt;
  const auto month = std::find(kMonths.begin(), kMonths.end(), t.substr(pos, 3));
  if (month == kMonths.end()) return std::nullopt;
  pos += 3;
  if (!Expect(t, pos, ' ')) return std::nullopt;
  const auto year = Digits(t, pos, 4);
  if (!year || !Expect(t, pos, ' ')) return std::nullopt;
  const auto h = Digits(t, pos, 2);
  if (!h || !Expect(t, pos, ':')) return std::nullopt;
  const auto mi = Digits(t, pos, 2);
  if (!mi || !Expect(t, pos, ':')) return std::nullopt;
  const auto s = Digits(t, pos, 2);
  // The text must end in exactly " GMT"; other zones and trailing text are refused.
  if (!s || t.substr(pos) != " GMT") return std::nullopt;
  // The index in kMonths plus one: "Dec" gives 12.
  const unsigned m = static_cast<unsigned>(month - kMonths.begin()) + 1;
  if (!DaysInMonthOk(*year, m, static_cast<unsigned>(*day)) || *h > 23 || *mi > 59 || *s > 60)
    return std::nullopt;
  return utc::ToSeconds({*year, static_cast<int>(m), *day, *h, *mi, std::min(*s, 59)});
}

std::optional<int64_t> ReplyFreshUntil(std::string_view cacheControl, std::string_view expires,
                                       std::string_view date, int64_t nowUtc) {
  const std::string cc = LowerAsciiCopy(cacheControl);
  // Both directives are matched anywhere in the lowercased header, and either one forbids reuse
  // outright.
  if (cc.find("no-store") != std::string::npos || cc.find("no-cache") != std::string::npos)
    return std::nullopt;
  std::optional<int64_t> seconds;
  // s-maxage is tried first and wins when valid. Only the first occurrence of each name is
  // examined.
  for (std::string_view name : {"s-maxage=", "max-age="}) {
    const size_t at = cc.find(name);
    // A name preceded by a letter, a digit or, for max-age, a hyphen belongs to a longer directive
    // and is skipped.
    if (at == std::string::npos || (at > 0 && std::isalnum(static_cast<unsigned char>(cc[at - 1]))) ||
        (name == "max-age=" && at > 0 && cc[at - 1] == '-'))
      continue;
    int64_t v = 0;
    const char* begin = cc.data() + at + name.size();
    const auto [end, ec] = std::from_chars(begin, cc.data() + cc.size(), v);
    // A value without digits, or below zero, is ignored and the next name is tried.
    if (ec == std::errc() && end != begin && v >= 0) {
      seconds = v;
      break;
    }
  }
  if (!seconds && !expires.empty()) {
    const auto e = ParseHttpDate(expires);
    if (!e) return std::nullopt;  // an Expires that is no date means already expired
    const auto d = ParseHttpDate(date);
    // The span is Expires minus the reply's Date, or minus nowUtc when Date is missing or
    // unreadable.
    seconds = *e - (d ? *d : nowUtc);
  }
  if (!seconds || *seconds <= 0) return std::nullopt;
  // A positive span is added to nowUtc, capped: max-age=7200 gives nowUtc + 3600. Zero or less
  // gives none.
  return nowUtc + std::min(*seconds, kMaxFreshSeconds);
}

std::string AlertsUserAgent(std::string_view version, std::string_view contact) {
  std::string ua = "SkyTicker/" + std::string(version);
  // The contact goes through AlertPlainText, so CR, LF and other control characters become blanks.
  // The header stays one line, cut to 200 characters.
  const std::string c = AlertPlainText(contact, 200);
  if (!c.empty()) ua += " (" + c + ")";
  return ua;
}
