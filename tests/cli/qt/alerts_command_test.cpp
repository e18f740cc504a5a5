// skyticker-cli alerts against a real HTTP server on 127.0.0.1 that answers in the
// alerts service's shape.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "config/file_locations.h"
#include "tests/cli/qt/cli_run.h"
#include "tests/support/net_test_servers.h"

namespace {

using cli_test::CliRun;
using cli_test::RunCliIn;
using testnet::HttpResponse;

// One reading of the clock for a whole test, so the expected texts match the reply.
const QDateTime& Base() {
  // A function-local static is set on the first call and kept for the rest of the process, so
  // times built by In and Utc at different moments agree to the second.
  static const QDateTime base = QDateTime::currentDateTimeUtc();
  return base;
}

// A time hours from now, as the service writes it (a zone offset of its own).
QByteArray In(double hours) {
  // Hours become whole seconds, truncated toward zero; In(-2) is 7200 seconds before the base.
  const QDateTime t = Base().addSecs(static_cast<qint64>(hours * 3600));
  // Written with a fixed offset of minus six hours, so the CLI has to turn the offset into UTC
  // itself before printing.
  return t.toOffsetFromUtc(-6 * 3600).toString(Qt::ISODate).toLatin1();
}

// The same moment as the CLI prints it: the base is UTC, so the text is UTC time to the minute
// with " UTC" after it.
QByteArray Utc(double hours) {
  const QDateTime t = Base().addSecs(static_cast<qint64>(hours * 3600));
  return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1() + " UTC";
}

// An empty time becomes JSON null, used for alerts that have no ending or no times at all.
QByteArray Time(const QByteArray& t) { return t.isEmpty() ? QByteArray("null") : "\"" + t + "\""; }

// sent, effective and onset all take onset; the headline is the event plus " issued by NWS
// Bismarck ND", the text the CLI prints last on each line. references lets one feature name
// another by id.
QByteArray Feature(const QByteArray& id, const QByteArray& event, const QByteArray& severity,
                   const QByteArray& onset, const QByteArray& expires, const QByteArray& ends,
                   const QByteArray& status = "Actual", const QByteArray& type = "Alert",
                   const QByteArray& references = "[]") {
  return "{\"id\":\"https://api.weather.gov/alerts/" + id + "\",\"type\":\"Feature\",\"geometry\":null,"
         "\"properties\":{\"@id\":\"https://api.weather.gov/alerts/" + id + "\",\"id\":\"" + id +
         "\",\"areaDesc\":\"Burleigh\",\"references\":" + references + ",\"sent\":" + Time(onset) +
         ",\"effective\":" + Time(onset) + ",\"onset\":" + Time(onset) + ",\"expires\":" + Time(expires) +
         ",\"ends\":" + Time(ends) + ",\"status\":\"" + status + "\",\"messageType\":\"" + type +
         "\",\"severity\":\"" + severity + "\",\"certainty\":\"Likely\",\"urgency\":\"Expected\",\"event\":\"" +
         event + "\",\"senderName\":\"NWS Bismarck ND\",\"headline\":\"" + event +
         " issued by NWS Bismarck ND\",\"description\":\"...\",\"instruction\":null}}";
}

// Wraps the features in a FeatureCollection; an empty list gives an empty features array.
QByteArray Collection(const QList<QByteArray>& features) {
  return "{\"@context\":[],\"type\":\"FeatureCollection\",\"features\":[" + features.join(',') +
         "],\"title\":\"Current watches, warnings, and advisories\"}";
}

class AlertsCommand : public testing::Test {
 protected:
  // A fresh temporary folder and a listening server for each test; both must be ready before any
  // run.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(http_.Listen());
  }
  // The caller's arguments come first, then the alerts endpoint on the test server, with the
  // {lat},{lon} placeholders left for the CLI to fill, and a 5 second timeout. A caller's own
  // --endpoint (alerts_contact) is given alongside it.
  CliRun Run(QStringList args) {
    args.prepend(QStringLiteral("alerts"));
    args << QStringLiteral("--endpoint") << QStringLiteral("alerts=") + http_.BaseUrl() +
                                                 QStringLiteral("/alerts/active?point={lat},{lon}")
         << QStringLiteral("--timeout") << QStringLiteral("5");
    return RunCliIn(dir_.path(), args);
  }
  QTemporaryDir dir_;
  testnet::HttpServer http_;
};

TEST_F(AlertsCommand, PrintsTheAlertsInForceMostSevereFirstAndSendsTheServiceHeaders) {
  // Eight features are served and four are expected back. "gone" expired an hour ago, "test" has
  // status Test, "lake" is cancelled by "cancel" through its references, and the Cancel message
  // itself is not printed. Severe comes before Moderate before Unknown. Among the Severe ones, the
  // Winter Storm Warning that began an hour ago comes before the Blizzard Warning that begins in
  // three hours. "until" shows ends when given, otherwise expires (the Wind Advisory shows expires
  // at +4 hours), and "until further notice" when neither is given.
  http_.SetHandler([](const testnet::HttpRequest&) {
    HttpResponse r = HttpResponse::Ok(
        Collection({Feature("adv", "Wind Advisory", "Moderate", In(-2), In(4), {}),
                    Feature("late", "Blizzard Warning", "Severe", In(3), In(5), In(20)),
                    Feature("early", "Winter Storm Warning", "Severe", In(-1), In(5), In(30)),
                    Feature("gone", "Freezing Fog Advisory", "Minor", In(-9), In(-1), In(-1)),
                    Feature("test", "Test Message", "Extreme", In(-1), In(2), {}, "Test"),
                    Feature("lake", "Lake Effect Snow Warning", "Severe", In(-1), In(5), {}),
                    Feature("cancel", "Lake Effect Snow Warning", "Severe", In(-1), In(5), {}, "Actual",
                            "Cancel", "[{\"identifier\":\"lake\"}]"),
                    Feature("open", "Special Weather Statement", "Unknown", {}, {}, {})}),
        "application/geo+json");
    return r;
  });
  const CliRun r = Run({"--station", "KBIS", "--endpoint", "alerts_contact=ops@example.org"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Severe | Winter Storm Warning | until " + Utc(30).toStdString() +
                       " | Winter Storm Warning issued by NWS Bismarck ND\n"
                       "Severe | Blizzard Warning | until " + Utc(20).toStdString() +
                       " | Blizzard Warning issued by NWS Bismarck ND\n"
                       "Moderate | Wind Advisory | until " + Utc(4).toStdString() +
                       " | Wind Advisory issued by NWS Bismarck ND\n"
                       "Unknown | Special Weather Statement | until further notice | Special Weather Statement "
                       "issued by NWS Bismarck ND\n");
  // One request for the whole run.
  ASSERT_EQ(http_.Requests().size(), 1);
  const testnet::HttpRequest& q = http_.Requests().at(0);
  // The station's position from the station files, four decimals.
  EXPECT_EQ(q.target, "/alerts/active?point=46.7800,-100.7500");
  // The contact given by the alerts_contact endpoint goes in parentheses after the program name
  // and version.
  EXPECT_EQ(q.Header("User-Agent"), QByteArray("SkyTicker/") + ProgramVersion() + " (ops@example.org)");
  EXPECT_EQ(q.Header("Accept"), "application/geo+json");
}

TEST_F(AlertsCommand, PositionGivenByHandAndNothingInForce) {
  // The target is matched exactly, so it only answers if "-33.86880" is rewritten as "-33.8688";
  // an empty collection gives the "no alerts in force" line and exit 0.
  http_.Serve("/alerts/active?point=-33.8688,151.2093", HttpResponse::Ok(Collection({}), "application/geo+json"));
  const CliRun r = Run({"--lat", "-33.86880", "--lon", "151.2093"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "no alerts in force\n");
  // Without --endpoint alerts_contact the project's address is the contact.
  ASSERT_EQ(http_.Requests().size(), 1);
  EXPECT_EQ(http_.Requests().at(0).Header("User-Agent"),
            QByteArray("SkyTicker/") + ProgramVersion() + " (https://www.chartnook.com)");
}

// Each bad reply must end with exit 1, an empty standard output and the matching reason on
// standard error.
TEST_F(AlertsCommand, FailedReadsExitOneWithTheReasonAndPrintNoAlert) {
  struct Case {
    const char* what;
    HttpResponse reply;
    const char* reason;
  } cases[] = {
      {"server error", HttpResponse::Status(500, "<html>oops</html>"), "failed"},
      {"place not covered", HttpResponse::Status(400, "{\"type\":\"https://api.weather.gov/problems/InvalidPoint\"}"),
       "no alert service for this place"},
      {"not a FeatureCollection", HttpResponse::Ok("{\"type\":\"Feature\",\"properties\":{}}"),
       "not a FeatureCollection"},
      {"not JSON", HttpResponse::Ok("<html><body>maintenance</body></html>"), "not JSON"},
      {"over the size limit",
       HttpResponse::Ok(Collection({Feature("a", "Flood Warning", "Severe", In(-1), In(5), {})}) +
                        QByteArray(2 * 1024 * 1024, ' ')),
       "larger than"},
  };
  for (const Case& c : cases) {
    // The handler holds c by reference; it is only used during this iteration's run, which has
    // finished before c changes.
    http_.SetHandler([&](const testnet::HttpRequest&) { return c.reply; });
    const CliRun r = Run({"--station", "KBIS"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
  }
}

// Argument mistakes exit 2 with a message that names them; "4O" has a letter O, and 95 is beyond
// the range of latitudes.
TEST_F(AlertsCommand, UsageErrors) {
  struct Case {
    QStringList args;
    const char* message;
  } cases[] = {
      {{"--lat", "46.7"}, "--lat and --lon go together"},
      {{"--lat", "95", "--lon", "0"}, "--lat wants degrees"},
      {{"--lat", "4O", "--lon", "0"}, "--lat wants degrees"},
      {{"--station", "KBIS", "--lat", "1", "--lon", "2"}, "not both"},
      {{"--bogus"}, "unexpected argument"},
  };
  for (const Case& c : cases) {
    const CliRun r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // An unknown station is not a usage error: exit 1, with the reason on standard error.
  const CliRun unknown = Run({"--station", "XXXX"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("XXXX is not in"), std::string::npos) << unknown.err;
  // None of these runs may reach the server, whether they were stopped at the arguments or at the
  // station lookup.
  EXPECT_TRUE(http_.Requests().isEmpty());
}

}  // namespace
