#pragma once
// Weather warnings for the station's place, as the public alerts service sends them
// (a GeoJSON FeatureCollection of CAP alerts): reading a reply, deciding which alerts
// are in force by the clock, their order, and the texts the banner, the Alerts
// window, the notifications and skyticker-cli show.  Every text that leaves here is
// plain text, cut to a length where the place that shows it needs one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Most severe first: the order of the enumerators is the order of the alerts.
enum class AlertSeverity { Extreme, Severe, Moderate, Minor, Unknown };

// The service's spelling ("Extreme" ... ); anything else, in any case, is Unknown.
AlertSeverity SeverityFromText(std::string_view text);

struct Alert {
  std::string id;           // properties.id, the CAP identifier
  std::string url;          // the feature's own id (a URL), when given
  std::string event;        // "Tornado Warning"
  std::string severity;     // as the reply spells it
  AlertSeverity rank = AlertSeverity::Unknown;
  std::string urgency, certainty, headline, description, instruction;
  std::string status;       // "Actual", "Exercise", "Test" ...
  std::string messageType;  // "Alert", "Update", "Cancel"
  std::string areaDesc, senderName;
  // UTC seconds since 1970; none when missing, null or not a date.
  std::optional<int64_t> sent, effective, onset, expires, ends;
  // What the alert names in references: CAP identifiers and feature URLs.
  std::vector<std::string> references;
};

struct AlertsReply {
  std::optional<std::string> error;  // why the reply cannot be used; then alerts is empty
  std::vector<Alert> alerts;         // every feature that could be read, in reply order
  size_t skipped = 0;                // features without usable properties
};

// The largest reply read, and the most features one may hold.
inline constexpr size_t kMaxAlertsReplyBytes = 2 * 1024 * 1024;
inline constexpr size_t kMaxAlertFeatures = 500;

// Reads the body of one reply.  Errors: over the size limit, not JSON, not a
// FeatureCollection, features not a list, too many features.  A feature without an
// id or event, with properties of the wrong kind or a time that is not a date, is
// skipped and counted.
AlertsReply ReadAlerts(std::string_view bytes);

// An ISO 8601 date and time with a zone ("2026-12-13T10:49:00-06:00", "...Z"), as UTC
// seconds; none for anything else.
std::optional<int64_t> ParseAlertTime(std::string_view text);

// When the alert stops being in force: ends, else expires; none: until further notice.
std::optional<int64_t> AlertEnd(const Alert& alert);

// The alerts of a reply in force at nowUtc, most severe first, then by onset (else
// effective, else sent; unknown last), then by event: status "Actual" only; a
// Cancel is never shown and removes the alerts it names; an Update stands in for
// the alerts it names; an alert whose end has passed is dropped.
std::vector<Alert> AlertsInForce(const std::vector<Alert>& alerts, int64_t nowUtc);

// Plain text for one line or for a block: control characters (C0, DEL, C1) become
// blanks or, where keepLineBreaks, line breaks stay; runs of blanks shrink to one;
// bytes that are not UTF-8 become '?'; at most maxChars characters (an ellipsis
// ends a cut text).  Markup stays as written: it is shown, never interpreted.
std::string AlertPlainText(std::string_view text, size_t maxChars, bool keepLineBreaks = false);

// "HH:MM UTC" and "YYYY-MM-DD HH:MM UTC" of UTC seconds.
std::string UtcClockText(int64_t utc);
std::string UtcDateTimeText(int64_t utc);

// One line of skyticker-cli alerts:
// "SEVERITY | EVENT | until YYYY-MM-DD HH:MM UTC | HEADLINE" (or "until further notice").
std::string AlertCliLine(const Alert& alert);

// The strip of the main window while alerts are in force.
struct AlertBannerModel {
  bool shown = false;
  AlertSeverity severity = AlertSeverity::Unknown;  // of the first alert: the colour
  std::string text;  // "Tornado Warning until 18:45 UTC +2 more"
  std::string tip;   // the first alert's headline
};
inline constexpr size_t kBannerEventChars = 60;
AlertBannerModel BuildAlertBanner(const std::vector<Alert>& inForce);

// The colour of a severity (banner, tray mark): Extreme/Severe red, Moderate orange,
// Minor yellow; Unknown grey.
struct AlertRgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const AlertRgb&) const = default;
};
AlertRgb AlertColour(AlertSeverity severity);

// The whole text of the Alerts window: the status line, then each alert in force with
// its headline, area, times, description and instructions.
std::string AlertsWindowText(const std::vector<Alert>& inForce, std::string_view status);

// A desktop notification of one alert.
struct AlertNotice {
  std::string key;      // what makes it new: the id and the message type
  std::string summary;  // the event
  std::string body;     // the headline (else the event and its end)
  bool critical = false;  // Extreme or Severe
};
inline constexpr size_t kNoticeSummaryChars = 80;
inline constexpr size_t kNoticeBodyChars = 240;
AlertNotice NoticeFor(const Alert& alert);

// Escapes '&', '<' and '>' for a notification server that reads body markup.
std::string EscapeNoticeMarkup(std::string_view text);

// Which alerts to announce.  The first reading after a start (or a station change)
// announces only Extreme and Severe alerts already in force; later ones announce
// every alert not announced before (a new id, or an update).  Each key once.
class AlertAnnouncer {
 public:
  std::vector<AlertNotice> Due(const std::vector<Alert>& inForce);
  void Reset();  // the next reading counts as the first again
  bool started() const { return started_; }

 private:
  bool started_ = false;
  std::set<std::string> seen_;
};

// How long a reply may be used again without asking, from its Cache-Control (max-age,
// s-maxage; no-store/no-cache: not at all) or its Expires against its Date (else
// nowUtc); none when neither says.  Never more than an hour.
std::optional<int64_t> ReplyFreshUntil(std::string_view cacheControl, std::string_view expires,
                                       std::string_view date, int64_t nowUtc);

// An HTTP date ("Sun, 13 Dec 2026 10:49:41 GMT") as UTC seconds.
std::optional<int64_t> ParseHttpDate(std::string_view text);

// The User-Agent the service asks for: the program, its version and a contact.
std::string AlertsUserAgent(std::string_view version, std::string_view contact);

// What the status says when the service has nothing for this place.
inline constexpr const char* kNoAlertService = "no alert service for this place";
