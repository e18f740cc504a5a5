// The alerts reader over replies in the service's shape: what is in force by the
// clock, in which order, and the texts made of it.
#include "alerts/alerts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 2026-12-13 09:45 UTC, 03:45 CST: the morning of the Bismarck fixture.
constexpr int64_t kMorning = 1797155100;

// Reads a fixture whole, in binary. A missing file gives an empty string, which the reader then
// refuses as not JSON.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(SKY_FIXTURES) + "/alerts/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One feature in the service's shape; an empty field is left out.
struct F {
  // The id is used both in the feature's URL and in properties.id, so a cancel can name it either
  // way.
  std::string id;
  std::string event;
  std::string severity = "Severe";
  std::string status = "Actual";
  std::string messageType = "Alert";
  // With the defaults the alert is severe, actual, and expires at 18:00 UTC. That is after
  // kMorning, so a default feature is in force in every test.
  std::string onset = "2026-12-13T06:00:00-06:00";
  std::string expires = "2026-12-13T12:00:00-06:00";
  // Written without quotes: "null" stays JSON null, and a time has to carry its own escaped
  // quotes, as the cases do.
  std::string ends = "null";  // JSON, written as is
  // Identifiers of the alerts this message cancels or updates.
  std::vector<std::string> references = {};
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// An onset of "null" is written bare, to stand for a missing onset. Each reference carries both a
// URL and an identifier. The headline is the event plus a fixed suffix, and the banner tip and
// notice body tests rely on that.
std::string Feature(const F& f) {
  std::string refs;
  for (const std::string& r : f.references) {
    if (!refs.empty()) refs += ",";
    refs += "{\"@id\":\"https://api.weather.gov/alerts/" + r + "\",\"identifier\":" + Quote(r) +
            ",\"sender\":\"w-nws.webmaster@noaa.gov\",\"sent\":\"2026-12-13T01:00:00-06:00\"}";
  }
  return "{\"id\":\"https://api.weather.gov/alerts/" + f.id + "\",\"type\":\"Feature\",\"geometry\":null,"
         "\"properties\":{\"id\":" + Quote(f.id) + ",\"event\":" + Quote(f.event) +
         ",\"severity\":" + Quote(f.severity) + ",\"status\":" + Quote(f.status) +
         ",\"messageType\":" + Quote(f.messageType) + ",\"sent\":\"2026-12-13T03:00:00-06:00\"" +
         ",\"onset\":" + (f.onset == "null" ? f.onset : Quote(f.onset)) +
         ",\"expires\":" + Quote(f.expires) + ",\"ends\":" + f.ends + ",\"references\":[" + refs +
         "],\"headline\":" + Quote(f.event + " issued by NWS Bismarck ND") + "}}";
}

// Features are joined with commas. An empty list gives an empty features array.
std::string Collection(const std::vector<F>& features) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t i = 0; i < features.size(); ++i) {
    if (i > 0) out += ',';
    out += Feature(features[i]);
  }
  return out + "]}";
}

// Reduces the alerts to their ids, in order, so the expected order can be compared whole.
std::vector<std::string> Ids(const std::vector<Alert>& alerts) {
  std::vector<std::string> out;
  for (const Alert& a : alerts) out.push_back(a.id);
  return out;
}

// The fixture holds four alerts, and only two of them are still in force at kMorning.
TEST(AlertsReply, ServiceReplyGivesItsAlertsInForceMostSevereFirst) {
  const AlertsReply reply = ReadAlerts(Fixture("bismarck.json"));
  ASSERT_FALSE(reply.error) << *reply.error;
  EXPECT_EQ(reply.skipped, 0u);
  ASSERT_EQ(reply.alerts.size(), 4u);

  // The fog advisory ended at 09:00 UTC; the test message is not an actual alert.
  const std::vector<Alert> inForce = AlertsInForce(reply.alerts, kMorning);
  ASSERT_EQ(inForce.size(), 2u);
  const Alert& storm = inForce[0];
  EXPECT_EQ(storm.event, "Winter Storm Warning");
  EXPECT_EQ(storm.rank, AlertSeverity::Severe);
  EXPECT_EQ(storm.areaDesc, "Burleigh; Morton; Emmons");
  EXPECT_EQ(storm.url, "https://api.weather.gov/alerts/urn:oid:2.49.0.1.840.0.7f3c1.001.1");
  // The line is severity, event, end time and headline, joined by " | ". The end is shown in UTC,
  // so the headline's 6:00PM CST appears as 00:00 UTC on the next day.
  EXPECT_EQ(AlertCliLine(storm),
            "Severe | Winter Storm Warning | until 2026-12-15 00:00 UTC | Winter Storm Warning issued "
            "December 13 at 3:12AM CST until December 14 at 6:00PM CST by NWS Bismarck ND");
  // ends is null: the advisory lasts until it expires.
  EXPECT_EQ(AlertCliLine(inForce[1]),
            "Moderate | Wind Advisory | until 2026-12-13 16:00 UTC | Wind Advisory issued December 13 "
            "at 2:40AM CST until December 13 at 10:00AM CST by NWS Bismarck ND");

  // The window is built from the in-force list alone, so the ended fog advisory must be absent
  // from it.
  const std::string window = AlertsWindowText(inForce, "");
  for (const char* part : {"Severe: Winter Storm Warning", "Area: Burleigh; Morton; Emmons",
                           "Until: 2026-12-15 00:00 UTC", "* WHAT...Heavy snow expected.",
                           "inches. Winds gusting", "What to do:\nIf you must travel",
                           "Moderate: Wind Advisory"}) {
    EXPECT_NE(window.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(window.find("Freezing Fog"), std::string::npos);
}

// Each case checks which ids are in force at the given clock, and in what order.
TEST(AlertsReply, WhatIsInForceByStatusMessageTypeAndClock) {
  struct Case {
    const char* what;
    std::vector<F> features;
    int64_t now;
    std::vector<std::string> expected;  // ids, in the order shown
  } cases[] = {
      {"most severe first, then by onset, then by event",
       {{"a", "Frost Advisory", "Minor"},
        {"b", "Flood Warning", "Severe", "Actual", "Alert", "2026-12-13T08:00:00-06:00"},
        {"c", "Blizzard Warning", "Severe", "Actual", "Alert", "2026-12-13T05:00:00-06:00"},
        {"d", "Tornado Warning", "Extreme"},
        {"e", "Odd Statement", "Whatever"},
        {"f", "Wind Advisory", "moderate"}},
       kMorning,
       {"d", "c", "b", "f", "a", "e"}},
      {"without an onset the time sent orders it",
       {{"b", "Onset Warning", "Severe"}, {"a", "Sent Warning", "Severe", "Actual", "Alert", "null"}},
       kMorning,
       {"a", "b"}},
      {"only actual alerts",
       {{"a", "Exercise", "Severe", "Exercise"}, {"b", "System", "Severe", "System"},
        {"c", "Test", "Extreme", "Test"}, {"d", "Draft", "Severe", "Draft"}, {"e", "Real", "Minor"}},
       kMorning,
       {"e"}},
      {"expires passed, ends null: gone",
       {{"a", "Old", "Severe", "Actual", "Alert", "2026-12-13T01:00:00-06:00", "2026-12-13T03:45:00-06:00"}},
       kMorning,
       {}},
      {"expires passed, ends ahead: still in force (ends decides)",
       {{"a", "Long", "Severe", "Actual", "Alert", "2026-12-13T01:00:00-06:00", "2026-12-13T03:00:00-06:00",
         "\"2026-12-14T18:00:00-06:00\""}},
       kMorning,
       {"a"}},
      {"ends passed, expires ahead: gone",
       {{"a", "Short", "Severe", "Actual", "Alert", "2026-12-13T01:00:00-06:00", "2026-12-13T12:00:00-06:00",
         "\"2026-12-13T03:44:59-06:00\""}},
       kMorning,
       {}},
      {"one second before the end it is still in force",
       {{"a", "Edge", "Severe", "Actual", "Alert", "2026-12-13T01:00:00-06:00", "2026-12-13T09:45:01Z"}},
       kMorning,
       {"a"}},
      {"a cancel removes the alert it names and is not shown",
       {{"a", "Winter Storm Warning"}, {"b", "Wind Advisory", "Moderate"},
        {"c", "Winter Storm Warning", "Severe", "Actual", "Cancel", "2026-12-13T06:00:00-06:00",
         "2026-12-13T12:00:00-06:00", "null", {"a"}}},
       kMorning,
       {"b"}},
      {"a cancel of an alert not in the reply changes nothing",
       {{"a", "Winter Storm Warning"},
        {"c", "Winter Storm Warning", "Severe", "Actual", "Cancel", "2026-12-13T06:00:00-06:00",
         "2026-12-13T12:00:00-06:00", "null", {"zzz"}}},
       kMorning,
       {"a"}},
      {"an update is in force and stands in for the alert it names",
       {{"a", "Winter Storm Warning"},
        {"u", "Winter Storm Warning", "Severe", "Actual", "Update", "2026-12-13T06:00:00-06:00",
         "2026-12-13T14:00:00-06:00", "null", {"a"}}},
       kMorning,
       {"u"}},
      {"a test cancel cancels nothing",
       {{"a", "Winter Storm Warning"},
        {"c", "Winter Storm Warning", "Severe", "Test", "Cancel", "2026-12-13T06:00:00-06:00",
         "2026-12-13T12:00:00-06:00", "null", {"a"}}},
       kMorning,
       {"a"}},
      {"the same alert twice is shown once",
       {{"a", "Winter Storm Warning"}, {"a", "Winter Storm Warning"}},
       kMorning,
       {"a"}},
  };
  // Each case is read from its own collection. A parse error stops the test at that case.
  for (const Case& c : cases) {
    const AlertsReply reply = ReadAlerts(Collection(c.features));
    ASSERT_FALSE(reply.error) << c.what << ": " << *reply.error;
    EXPECT_EQ(Ids(AlertsInForce(reply.alerts, c.now)), c.expected) << c.what;
  }
}

// Inserting at size()-2 places the extra feature just before the closing "]}". The cancel has no
// identifier in its reference, only a URL ending in the alert's id.
TEST(AlertsReply, CancelNamedByItsUrlAlsoRemoves) {
  std::string reply = Collection({{"a", "Flood Warning"}});
  // A cancel whose reference carries only the alert's URL.
  reply.insert(reply.size() - 2,
               ",{\"id\":\"x\",\"properties\":{\"id\":\"c\",\"event\":\"Flood Warning\",\"status\":\"Actual\","
               "\"messageType\":\"Cancel\",\"references\":[{\"@id\":\"https://api.weather.gov/alerts/a\"}]}}");
  const AlertsReply r = ReadAlerts(reply);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.alerts.size(), 2u);
  EXPECT_TRUE(AlertsInForce(r.alerts, kMorning).empty());
}

// Every refusal gives an error containing the reason and no alerts at all.
TEST(AlertsReply, BadRepliesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string body;
    const char* reason;
  } cases[] = {
      {"empty", "", "not JSON"},
      {"invalid JSON", "{\"type\":\"FeatureCollection\",\"features\":[", "not JSON"},
      {"HTML error page", "<html><body>502 Bad Gateway</body></html>", "not JSON"},
      {"a problem reply", "{\"type\":\"https://api.weather.gov/problems/InvalidPoint\",\"status\":400}",
       "not a FeatureCollection"},
      {"a list", "[]", "not a FeatureCollection"},
      {"type not text", "{\"type\":7,\"features\":[]}", "not a FeatureCollection"},
      {"no features", "{\"type\":\"FeatureCollection\"}", "features are not a list"},
      {"features an object", "{\"type\":\"FeatureCollection\",\"features\":{}}", "features are not a list"},
      // Deep nesting must not run the reader out of stack.
      {"deeply nested", std::string(500000, '[') + std::string(500000, ']'), "not a FeatureCollection"},
      {"over the size limit", "{\"type\":\"FeatureCollection\",\"features\":[]}" +
                                  std::string(kMaxAlertsReplyBytes, ' '),
       "larger than 2097152 bytes"},
  };
  // Checks that the error is set, that it names the expected reason, and that no alerts come back.
  for (const Case& c : cases) {
    const AlertsReply r = ReadAlerts(c.body);
    ASSERT_TRUE(r.error) << c.what;
    EXPECT_NE(r.error->find(c.reason), std::string::npos) << c.what << ": " << *r.error;
    EXPECT_TRUE(r.alerts.empty()) << c.what;
  }
  // Thousands of features are refused whole, not cut to a part that may miss a cancel.
  std::vector<F> many(kMaxAlertFeatures + 1, F{"a", "Flood Warning"});
  const AlertsReply r = ReadAlerts(Collection(many));
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->find("501 alerts, more than 500"), std::string::npos) << *r.error;
  EXPECT_EQ(ReadAlerts(Collection(std::vector<F>(kMaxAlertFeatures, F{"a", "Flood Warning"}))).alerts.size(),
            kMaxAlertFeatures);
}

// Each of the ten bad features is counted in skipped while the good one is kept. Times that fail
// to parse drop the whole feature. The expires "tomorrow", month 13 and a numeric onset are such
// cases.
TEST(AlertsReply, UnusableFeaturesAreSkippedAndCounted) {
  const std::string good = Feature({"g", "Flood Warning"});
  const std::vector<std::string> bad = {
      "null",
      "7",
      "{\"id\":\"x\"}",                                        // no properties
      "{\"properties\":[]}",                                   // properties not an object
      "{\"properties\":{\"id\":\"x\",\"event\":42}}",          // event of the wrong type
      "{\"properties\":{\"event\":\"Flood Warning\"}}",        // no id
      "{\"properties\":{\"id\":\"x\",\"event\":\"\"}}",         // empty event
      "{\"properties\":{\"id\":\"x\",\"event\":\"Flood Warning\",\"expires\":\"tomorrow\"}}",
      "{\"properties\":{\"id\":\"x\",\"event\":\"Flood Warning\",\"ends\":\"2026-13-01T00:00:00Z\"}}",
      "{\"properties\":{\"id\":\"x\",\"event\":\"Flood Warning\",\"onset\":12345}}",
  };
  std::string body = "{\"type\":\"FeatureCollection\",\"features\":[" + good;
  for (const std::string& b : bad) body += "," + b;
  body += "]}";
  const AlertsReply r = ReadAlerts(body);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.skipped, bad.size());
  ASSERT_EQ(r.alerts.size(), 1u);
  EXPECT_EQ(r.alerts[0].id, "g");
  // Fields of the wrong type are left empty, never made up.
  const AlertsReply odd = ReadAlerts(
      "{\"type\":\"FeatureCollection\",\"features\":[{\"properties\":{\"id\":\"x\",\"event\":\"Flood Warning\","
      "\"severity\":3,\"headline\":{\"a\":1},\"status\":\"Actual\",\"references\":\"a\"}}]}");
  ASSERT_EQ(odd.alerts.size(), 1u);
  EXPECT_EQ(odd.alerts[0].severity, "Unknown");
  EXPECT_EQ(odd.alerts[0].headline, "");
  // With no expires the line reads "until further notice". The empty headline leaves a trailing "|
  // " with nothing after it.
  EXPECT_EQ(AlertCliLine(odd.alerts[0]), "Unknown | Flood Warning | until further notice | ");
}

// Worked offset: 15:15 at +05:30, minus 5 hours 30 minutes, is 09:45 UTC, the same as kMorning. A
// numeric offset without a colon and fractional seconds are also accepted. A time with no zone,
// hour 24, a day missing from its year, a bare date and trailing text are all refused.
TEST(AlertTimes, IsoTimesWithZonesOnly) {
  struct Case {
    const char* text;
    std::optional<int64_t> utc;
  } cases[] = {
      {"2026-12-13T09:45:00Z", kMorning},
      {"2026-12-13T03:45:00-06:00", kMorning},
      {"2026-12-13T15:15:00+05:30", kMorning},
      {"2026-12-13T03:45-0600", kMorning},
      {"2026-12-13T09:45:00.250Z", kMorning},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2026-12-13T09:45:00", std::nullopt},  // no zone
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2026-12-13T24:00:00Z", std::nullopt},
      {"2026-12-13", std::nullopt},
      {"2026-12-13T09:45:00Zjunk", std::nullopt},
      {"", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAlertTime(c.text), c.utc) << c.text;
}

TEST(AlertTexts, OutsideTextBecomesBoundedPlainText) {
  struct Case {
    const char* what;
    std::string in;
    size_t max;
    bool lines;
    std::string out;
  } cases[] = {
      {"markup stays as written", "<b>Tornado</b> & <a href=x>more</a>", 100, false,
       "<b>Tornado</b> & <a href=x>more</a>"},
      {"controls become one blank", "Flood\x01\x1b[31m\tWarning\x7f", 100, false, "Flood [31m Warning"},
      {"C1 controls too", "A\xC2\x85" "B", 100, false, "A B"},
      {"line breaks become blanks in a line", "HEAVY SNOW\r\nEXPECTED", 100, false, "HEAVY SNOW EXPECTED"},
      {"line breaks stay in a block, CR LF too", "a\r\nb\n\n\n\nc\rd", 100, true, "a\nb\n\nc\nd"},
      {"bytes that are not UTF-8", "caf\xE9 \xC3\xA9t\xC3", 100, false, "caf? \xC3\xA9t?"},
      {"an overlong encoding", "a\xC0\xAF" "b", 100, false, "a??b"},
      {"a cut ends with an ellipsis", "Winter Storm Warning", 10, false, "Winter St\xE2\x80\xA6"},
      {"a cut never splits a character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, false,
       "\xC3\xA9\xC3\xA9\xE2\x80\xA6"},
      {"blank runs shrink, ends trimmed", "  a    b  ", 100, false, "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(AlertPlainText(c.in, c.max, c.lines), c.out) << c.what;
  // Notice bodies get their markup escaped, while AlertPlainText leaves markup as written.
  EXPECT_EQ(EscapeNoticeMarkup("<b>A & B</b>"), "&lt;b&gt;A &amp; B&lt;/b&gt;");
}

// The tornado expires at 04:15 local, -06:00, which is 10:15 UTC. It is the most severe alert, so
// it leads, and the other two are counted as "+2 more". all[2] is the frost advisory, with the
// default 18:00 UTC expiry.
TEST(AlertBanner, ShowsTheFirstAlertItsEndAndHowManyMore) {
  const AlertsReply r = ReadAlerts(Collection({{"a", "Tornado Warning", "Extreme", "Actual", "Alert",
                                                "2026-12-13T03:00:00-06:00", "2026-12-13T04:15:00-06:00"},
                                               {"b", "Flood Watch", "Moderate"},
                                               {"c", "Frost Advisory", "Minor"}}));
  const std::vector<Alert> all = AlertsInForce(r.alerts, kMorning);
  EXPECT_FALSE(BuildAlertBanner({}).shown);
  const AlertBannerModel three = BuildAlertBanner(all);
  EXPECT_TRUE(three.shown);
  EXPECT_EQ(three.text, "Tornado Warning until 10:15 UTC +2 more");
  EXPECT_EQ(three.severity, AlertSeverity::Extreme);
  EXPECT_EQ(three.tip, "Tornado Warning issued by NWS Bismarck ND");
  EXPECT_EQ(BuildAlertBanner({all[2]}).text, "Frost Advisory until 18:00 UTC");

  // A 200-character event is cut to kBannerEventChars characters, the ellipsis included. Having no
  // expiry gives "until further notice".
  Alert endless = all[1];
  endless.expires.reset();
  endless.event = std::string(200, 'E');
  const AlertBannerModel b = BuildAlertBanner({endless});
  EXPECT_EQ(b.text, std::string(kBannerEventChars - 1, 'E') + "\xE2\x80\xA6 until further notice");

  // Extreme and Severe share one colour, and Unknown gets grey.
  struct Colour {
    AlertSeverity s;
    AlertRgb rgb;
  } colours[] = {{AlertSeverity::Extreme, {204, 0, 0}},    {AlertSeverity::Severe, {204, 0, 0}},
                 {AlertSeverity::Moderate, {255, 140, 0}}, {AlertSeverity::Minor, {255, 215, 0}},
                 {AlertSeverity::Unknown, {128, 128, 128}}};
  for (const Colour& c : colours) EXPECT_EQ(AlertColour(c.s), c.rgb) << static_cast<int>(c.s);
}

// The first reading is the start, and only Extreme or Severe alerts are announced then. After
// that, each id is announced once, whatever its severity.
TEST(AlertAnnouncer, AnnouncesEachAlertOnceAndOnlySevereOnesAtStart) {
  auto inForce = [](const std::vector<F>& features) {
    return AlertsInForce(ReadAlerts(Collection(features)).alerts, kMorning);
  };
  auto summaries = [](const std::vector<AlertNotice>& notices) {
    std::vector<std::string> out;
    for (const AlertNotice& n : notices) out.push_back(n.summary + (n.critical ? " !" : ""));
    return out;
  };
  AlertAnnouncer announcer;
  const F tornado{"t", "Tornado Warning", "Extreme"};
  const F advisory{"w", "Wind Advisory", "Moderate"};
  const F storm{"s", "Winter Storm Warning", "Severe"};
  // Already in force at start: only the severe ones.
  EXPECT_EQ(summaries(announcer.Due(inForce({tornado, advisory}))),
            (std::vector<std::string>{"Tornado Warning !"}));
  // The same reply again: nothing.
  EXPECT_TRUE(announcer.Due(inForce({tornado, advisory})).empty());
  // A new alert of any severity, later on.
  const F frost{"f", "Frost Advisory", "Minor"};
  EXPECT_EQ(summaries(announcer.Due(inForce({tornado, advisory, frost}))),
            (std::vector<std::string>{"Frost Advisory"}));
  // An update of the advisory (a new message naming the old one).
  const F update{"w2", "Wind Advisory", "Moderate", "Actual", "Update", "2026-12-13T06:00:00-06:00",
                 "2026-12-13T14:00:00-06:00", "null", {"w"}};
  // The update has a new id, w2, so it is news even though the advisory it names was already seen.
  EXPECT_EQ(summaries(announcer.Due(inForce({tornado, update, frost}))),
            (std::vector<std::string>{"Wind Advisory"}));
  // An alert that left and came back is not news.
  EXPECT_TRUE(announcer.Due(inForce({frost})).empty());
  // The tornado dropped out for one reading and came back. Its id was already seen, so it is not
  // announced again.
  EXPECT_TRUE(announcer.Due(inForce({tornado, frost})).empty());
  // A station change starts over.
  announcer.Reset();
  // Reset makes the next reading a start again, so the Moderate advisory is held back as it was at
  // first.
  EXPECT_EQ(summaries(announcer.Due(inForce({storm, advisory}))),
            (std::vector<std::string>{"Winter Storm Warning !"}));
  // A first reading with nothing in force still counts as the start.
  AlertAnnouncer quiet;
  // An empty first reading still uses up the start. After it, even a Moderate alert is announced.
  EXPECT_TRUE(quiet.Due({}).empty());
  EXPECT_EQ(summaries(quiet.Due(inForce({advisory}))), (std::vector<std::string>{"Wind Advisory"}));

  // The notice body is the alert's headline.
  const AlertNotice n = NoticeFor(inForce({tornado})[0]);
  EXPECT_EQ(n.body, "Tornado Warning issued by NWS Bismarck ND");
}

// Worked: s-maxage=60 wins over max-age=30. max-age=0, no-cache and no-store give no freshness,
// even when Expires lies ahead. A day's max-age is capped at 3600 seconds. Expires 09:47 minus
// Date 09:46 adds 60 to now. With no Date, Expires 09:46 is measured against the clock at 09:45,
// giving 60 as well. An Expires of "0", or one already past, gives nothing, and so does max-stale
// alone.
TEST(AlertReplyCache, FreshnessFromTheReplyHeaders) {
  constexpr int64_t now = kMorning;
  struct Case {
    const char* cacheControl;
    const char* expires;
    const char* date;
    std::optional<int64_t> until;
  } cases[] = {
      {"public, max-age=30, s-maxage=60", "", "", now + 60},
      {"max-age=45", "", "", now + 45},
      {"max-age=0", "", "", std::nullopt},
      {"no-cache", "Sun, 13 Dec 2026 10:45:00 GMT", "", std::nullopt},
      {"private, no-store, max-age=60", "", "", std::nullopt},
      {"max-age=86400", "", "", now + 3600},  // never more than an hour
      {"", "Sun, 13 Dec 2026 09:47:00 GMT", "Sun, 13 Dec 2026 09:46:00 GMT", now + 60},
      {"", "Sun, 13 Dec 2026 09:46:00 GMT", "", now + 60},  // no Date: against the clock
      {"", "0", "", std::nullopt},
      {"", "Sun, 13 Dec 2026 09:40:00 GMT", "Sun, 13 Dec 2026 09:45:00 GMT", std::nullopt},
      {"max-stale=100", "", "", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplyFreshUntil(c.cacheControl, c.expires, c.date, now), c.until)
        << c.cacheControl << " / " << c.expires;
}

// An empty contact drops the parenthesised part altogether.
TEST(AlertTexts, UserAgentNamesTheProgramAndTheContact) {
  EXPECT_EQ(AlertsUserAgent("1.21", "https://www.chartnook.com"), "SkyTicker/1.21 (https://www.chartnook.com)");
  EXPECT_EQ(AlertsUserAgent("1.21", ""), "SkyTicker/1.21");
}

}  // namespace
