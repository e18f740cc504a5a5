// The status texts: what the reads of each kind met, as the tray, the panel tooltip and
// the connection list say it.
#include "display/read_status.h"

#include <gtest/gtest.h>

#include "config/endpoints.h"
#include "display/tray_tip.h"

namespace {

ReadOutcome Good(std::string key, std::string url, std::string at, std::string found = "KBIS 130541Z") {
  ReadOutcome o;
  o.key = std::move(key);
  o.url = std::move(url);
  o.ok = true;
  o.bytes = 120;
  o.ms = 85;
  o.found = std::move(found);
  o.at = std::move(at);
  return o;
}

ReadOutcome Failed(std::string key, std::string url, std::string at, std::string failure,
                   int64_t bytes = -1) {
  ReadOutcome o;
  o.key = std::move(key);
  o.url = std::move(url);
  o.bytes = bytes;
  o.failure = std::move(failure);
  o.at = std::move(at);
  return o;
}

const char* const kObsUrl = "https://tgftp.nws.noaa.gov/data/observations/metar/stations/KBIS.TXT";
const char* const kTimeUrl = "daytime://time.nist.gov:13/";

TEST(ReadStatusTexts, ReaderErrorsInShortWords) {
  const struct {
    const char* error;
    const char* words;
  } cases[] = {
      {"Host tgftp.nws.noaa.gov not found", "host not found"},
      {"Connection refused", "connection refused"},
      {"no complete reply within 60000 ms", "no answer within 60 s"},
      {"no complete reply within 1500 ms", "no answer within 1500 ms"},
      {"HTTP status 404", "HTTP status 404"},
      {"Error transferring http://x/y - server replied: Not Found", "the server replied: not found"},
      {"Network unreachable", "network unreachable"},
      {"SSL handshake failed: The certificate is self-signed, and untrusted", "secure connection failed"},
      {"The remote host closed the connection", "the server closed the connection"},
      {"reply larger than 2097152 bytes", "reply larger than 2097152 bytes"},
      {"", "the read failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFailureWords(c.error), c.words) << c.error;
}

TEST(ReadStatusTexts, HostOfAUrl) {
  const struct {
    const char* url;
    const char* host;
  } cases[] = {
      {kObsUrl, "tgftp.nws.noaa.gov"},
      {"http://127.0.0.1:8080/cgi-bin/mos/getmav.pl?sta=KBIS", "127.0.0.1"},
      {"daytime://[::1]:1313/", "::1"},
      {"https://user@example.org?x", "example.org"},
      {"not a url", "not a url"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
}

TEST(ReadStatusTexts, CheckLines) {
  EXPECT_EQ(CheckLine(Good("observation_file", kObsUrl, "05:41", "KBIS 130541Z 00000KT")),
            std::string("observation_file ") + kObsUrl + " ok 120 bytes 85 ms: KBIS 130541Z 00000KT");
  EXPECT_EQ(CheckLine(Failed("time3", kTimeUrl, "05:41", "host not found")),
            std::string("time3 ") + kTimeUrl + " failed: host not found");
}

TEST(ReadStatusTexts, SourceKeysFollowTheEndpointThatGaveTheUrl) {
  Endpoints e = ClassicEndpoints("http://127.0.0.1:8080");
  e.obsFile = "http://a.example/{ID}.TXT http://b.example/{ID}.TXT";
  e.timeServers = {{"time.nist.gov", 13}, {"127.0.0.1", 1313}};
  const struct {
    SourceKind kind;
    const char* url;
    const char* id;
    const char* key;
  } cases[] = {
      {SourceKind::Observation, "http://b.example/KBIS.TXT", "KBIS", "observation_file"},
      {SourceKind::Observation, "http://127.0.0.1:8080/cgi-bin/mgetmetar.pl?cccc=EGLL", "EGLL",
       "observation_query"},
      {SourceKind::Observation, "http://elsewhere/", "KBIS", "observation"},
      {SourceKind::Guidance, "http://127.0.0.1:8080/cgi-bin/mos/getmav.pl?sta=KBIS", "KBIS", "guidance"},
      {SourceKind::Time, "daytime://127.0.0.1:1313/", "", "time2"},
      {SourceKind::Time, "daytime://TIME.nist.gov:13/", "", "time1"},
      {SourceKind::Time, "daytime://other:13/", "", "time"},
      {SourceKind::Radar, "http://127.0.0.1:8080/radar/images/DS.p37cr/SI.kbis/latest.gif", "kbis",
       "radar2"},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceKeyFor(c.kind, c.url, c.id, e), c.key) << c.url;
  EXPECT_EQ(DaytimeUrl("::1", 13), "daytime://[::1]:13/");
}

TEST(ReadStatusTexts, EveryKindOfCompletedReadIsJudgedAsItsOwnerJudgesIt) {
  const std::string nist = "\n53602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *\n";
  const std::string station = "2005/08/21 12:56\nKBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n";
  struct Case {
    const char* tag;
    bool readOk;
    std::string reply;
    bool ok;
    const char* words;
  };
  const Case cases[] = {
      {"obs-KBIS1", true, station, true, "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004"},
      {"obs-KBIS1", true, "<html>moved</html>", false, "18 bytes without a report of KBIS"},
      {"tim-77", true, nist, true, "2005-08-21 12:56:23 UTC"},
      {"tim-77", false, "", false, "connection refused"},
      {"Radar01234", true, "", true, "picture 600\xC3\x97" "550"},
  };
  for (const Case& c : cases) {
    const std::optional<SourceKind> kind = SourceKindOfTag(c.tag);
    ASSERT_TRUE(kind) << c.tag;
    CompletedRead read;
    read.kind = *kind;
    read.key = "k";
    read.url = "u";
    read.tag = c.tag;
    read.readOk = c.readOk;
    read.error = "Connection refused";
    read.size = static_cast<int64_t>(c.reply.size());
    read.reply = c.reply;
    read.pictureWidth = 600;
    read.pictureHeight = 550;
    const ReadOutcome o = OutcomeOfRead(read);
    EXPECT_EQ(o.ok, c.ok) << c.tag;
    EXPECT_EQ(o.ok ? o.found : o.failure, c.words) << c.tag;
    EXPECT_EQ(o.bytes, c.readOk ? read.size : -1) << c.tag;
  }
  EXPECT_EQ(SourceKindOfTag("gfs-KBIS2"), SourceKind::Guidance);
  EXPECT_EQ(SourceKindOfTag("xyz"), std::nullopt);
}

TEST(ReadStatus, AFailureIsDatedFromTheFirstFailedReadSinceTheLastGoodOne) {
  ReadStatus s;
  const ReadStatus::KindState& obs = s.Kind(SourceKind::Observation);
  EXPECT_EQ(KindProblem(obs), "");  // nothing read yet
  s.Record(SourceKind::Observation, Failed("observation_file", kObsUrl, "05:41", "host not found"));
  s.Record(SourceKind::Observation, Failed("observation_file", kObsUrl, "05:44", "host not found"));
  EXPECT_EQ(KindProblem(obs), "no answer from tgftp.nws.noaa.gov since 05:41 UTC: host not found");
  s.Record(SourceKind::Observation, Good("observation_file", kObsUrl, "05:47"));
  EXPECT_EQ(KindProblem(obs), "");
  s.Record(SourceKind::Observation,
           Failed("observation_file", kObsUrl, "05:50", "312 bytes without a report of KBIS", 312));
  EXPECT_EQ(KindProblem(obs),
            "nothing usable from tgftp.nws.noaa.gov since 05:50 UTC: 312 bytes without a report of KBIS");
  // One entry per source, holding its last read.
  ASSERT_EQ(s.Sources().size(), 1u);
  EXPECT_EQ(s.Sources()[0].at, "05:50");
}

TEST(ReadStatus, PanelTipHasALinePerKindReadSoFar) {
  ReadStatus s;
  EXPECT_EQ(PanelStatusTip(s), "No server has been asked yet");
  s.Record(SourceKind::Time, Failed("time1", kTimeUrl, "05:41", "host not found"));
  s.Record(SourceKind::Observation, Good("observation_file", kObsUrl, "05:44"));
  EXPECT_EQ(PanelStatusTip(s),
            "Observation: ok from tgftp.nws.noaa.gov at 05:44 UTC\n"
            "Time: no answer from time.nist.gov since 05:41 UTC: host not found");
}

TEST(ReadStatus, TrayTipFitsItsFieldAndPutsTheRestBesideIt) {
  const std::string dataTip = "Valid: 0456Z\r\nOvercast Sky\r\nTemp: 45\r\nDP: 30";
  const std::string longHost =
      "https://a-very-long-host-name-of-an-observation-service.example.org/KBIS.TXT";
  struct Case {
    const char* name;
    std::vector<std::pair<SourceKind, ReadOutcome>> reads;
    bool data;
    std::string fieldText;
    std::string beside;
  };
  const Case cases[] = {
      {"nothing read yet", {}, false, "SkyTicker Loading...", ""},
      {"all good", {{SourceKind::Observation, Good("observation_file", kObsUrl, "05:41")}}, true,
       dataTip, ""},
      {"no network, no data",
       {{SourceKind::Observation, Failed("observation_file", kObsUrl, "05:41", "host not found")},
        {SourceKind::Time, Failed("time1", kTimeUrl, "05:41", "host not found")}},
       false, "SkyTicker\r\nReport: no answer since 05:41 UTC: host not found",
       "Observation: no answer from tgftp.nws.noaa.gov since 05:41 UTC: host not found\n"
       "Time: no answer from time.nist.gov since 05:41 UTC: host not found"},
      {"long words, no data: the field keeps what fits",
       {{SourceKind::Guidance,
         Failed("guidance", longHost, "05:41", "secure connection failed because of a certificate")}},
       false, "SkyTicker\r\nForecast: no answer since 05:41 UTC",
       "Guidance: no answer from a-very-long-host-name-of-an-observation-service.example.org since "
       "05:41 UTC: secure connection failed because of a certificate"},
      {"data on screen: the field keeps the data tip",
       {{SourceKind::Observation, Failed("observation_file", kObsUrl, "05:41", "connection refused")}},
       true, dataTip,
       "Observation: no answer from tgftp.nws.noaa.gov since 05:41 UTC: connection refused"},
      {"radar is not the tray's business",
       {{SourceKind::Radar, Failed("radar0", "https://radar.weather.gov/x.gif", "05:41", "HTTP status 404")}},
       false, "SkyTicker Loading...", ""},
  };
  for (const Case& c : cases) {
    ReadStatus s;
    for (const auto& [kind, outcome] : c.reads) s.Record(kind, outcome);
    const TrayStatusTip tip = TrayTipWithStatus(c.data ? std::optional(dataTip) : std::nullopt, s);
    EXPECT_EQ(tip.field.size(), kTrayTipSize) << c.name;
    EXPECT_EQ(TrayTipText(tip.field), c.fieldText) << c.name;
    EXPECT_EQ(tip.beside, c.beside) << c.name;
  }
}

TEST(ReadStatus, ConnectionListHasTheCheckLineOfEverySource) {
  ReadStatus s;
  EXPECT_EQ(ConnectionListText(s), "No server has been asked yet.");
  s.Record(SourceKind::Observation, Good("observation_file", kObsUrl, "05:41"));
  s.Record(SourceKind::Time, Failed("time1", kTimeUrl, "05:42", "connection refused"));
  s.Record(SourceKind::Observation, Good("observation_file", kObsUrl, "05:44"));
  EXPECT_EQ(ConnectionListText(s),
            std::string("observation_file ") + kObsUrl + " ok 120 bytes 85 ms: KBIS 130541Z (05:44 UTC)\n" +
                "time1 " + kTimeUrl + " failed: connection refused (05:42 UTC)\n");
}

TEST(ReadStatus, ConnectionTableKeepsEachSourcesLastGoodReadAndLastFailure) {
  ReadStatus s;
  EXPECT_EQ(ConnectionTableText(ConnectionRows(s, 0)), "No server has been asked yet.");
  const int64_t t0 = 1124600000;
  auto at = [](ReadOutcome o, int64_t utc) {
    o.atUtc = utc;
    return o;
  };
  s.Record(SourceKind::Observation, at(Good("observation_file", kObsUrl, "05:41"), t0));
  s.Record(SourceKind::Time, at(Good("time1", kTimeUrl, "05:41", "2005-08-21 05:41:00 UTC"), t0));
  s.Record(SourceKind::Time, at(Failed("time1", kTimeUrl, "05:42", "not healthy (2)", 60), t0 + 60));
  s.Record(SourceKind::Observation, at(Failed("observation_file", kObsUrl, "05:44", "connection refused"),
                                       t0 + 180));
  s.Record(SourceKind::Guidance, at(Failed("guidance", "http://127.0.0.1:8080/mav", "05:45", "HTTP status 404"),
                                    t0 + 240));
  const std::vector<ConnectionRow> rows = ConnectionRows(s, t0 + 47 * 60);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, "Observation");
  EXPECT_EQ(rows[0].source, "tgftp.nws.noaa.gov");
  EXPECT_EQ(rows[0].lastGood, "05:41 UTC");
  EXPECT_EQ(rows[0].age, "47 min ago");  // of the good read, not of the failure after it
  EXPECT_EQ(rows[0].lastFailure, "05:44 UTC: connection refused");
  EXPECT_EQ(rows[1].source, "time.nist.gov:13");
  EXPECT_EQ(rows[1].lastFailure, "05:42 UTC: not healthy (2)");
  EXPECT_EQ(rows[2].source, "127.0.0.1:8080");
  EXPECT_EQ(rows[2].lastGood, "never");
  EXPECT_EQ(rows[2].age, "");
  EXPECT_EQ(ConnectionTableText(rows),
            "Kind         Source              Last good read  Age         Last failure\n"
            "Observation  tgftp.nws.noaa.gov  05:41 UTC       47 min ago  05:44 UTC: connection refused\n"
            "Time         time.nist.gov:13    05:41 UTC       47 min ago  05:42 UTC: not healthy (2)\n"
            "Guidance     127.0.0.1:8080      never                       05:45 UTC: HTTP status 404\n");
}

}  // namespace
