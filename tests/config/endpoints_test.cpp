// Endpoint configuration: templates, the file, the command-line options.
#include "config/endpoints.h"

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A per-test scratch folder under the system temp folder. It is named from the run's random seed
// and the test name, wiped before use and removed along with the object.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("sky-endpoints-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same seed and test name are cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  // Writes the bytes unchanged and returns the full path. Binary mode keeps CR LF and a byte order
  // mark as written.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Returns a path only and creates nothing, for the missing-file and folder cases.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// In these cases {id} is inserted as given and {ID} upper-cased. {ID3} keeps the last three
// characters upper-cased: kbis gives BIS, pa stays PA, and T/SJ gives /SJ, encoded as %2F.
// Inserted values are percent-encoded except letters, digits and -_.~, so ../.. becomes ..%2F..
// and 100% becomes 100%25. Unknown or unclosed braces stay as text.
TEST(UrlTemplates, PlaceholdersAreFilledAndPercentEncoded) {
  struct Case {
    const char* tmpl;
    const char* id;
    const char* product;
    const char* url;
  } cases[] = {
      {"http://h/{id}.txt", "KBIS", "", "http://h/KBIS.txt"},
      {"http://h/{ID}.TXT", "kbis", "", "http://h/KBIS.TXT"},
      {"http://h/{id}/{ID}", "kBiS", "", "http://h/kBiS/KBIS"},
      {"http://h/q?pil=MAV{ID3}&m={ID}", "kbis", "", "http://h/q?pil=MAVBIS&m=KBIS"},
      {"http://h/{ID3}", "pa", "", "http://h/PA"},
      {"http://h/{ID3}", "T/SJ", "", "http://h/%2FSJ"},
      {"http://h/{product}/SI.{id}/x.gif", "kbis", "DS.p19r0", "http://h/DS.p19r0/SI.kbis/x.gif"},
      {"http://h/q?a={id}", "a b/c?d#e&f=g", "", "http://h/q?a=a%20b%2Fc%3Fd%23e%26f%3Dg"},
      {"http://h/{id}.txt", "../..", "", "http://h/..%2F...txt"},
      {"http://h/{id}", "100%", "", "http://h/100%25"},
      {"http://h/{id}", "\xff\x01", "", "http://h/%FF%01"},
      {"http://h/{id}", "-_~", "", "http://h/-_~"},
      {"http://h/{id}", "", "", "http://h/"},
      {"http://h/{other}{id", "X", "", "http://h/{other}{id"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillUrlTemplate(c.tmpl, c.id, c.product), c.url) << c.tmpl << " / " << c.id;
  }
}

// In the defaults, the observation file and query share one list. Every radar product is a
// map-layer template with bbox, width and height placeholders, and there are seven time servers on
// port 13.
TEST(EndpointDefaults, PublicServicesAndSevenTimeServersOnPort13) {
  const Endpoints e = DefaultEndpoints();
  EXPECT_EQ(e.obsFile, e.obsQuery);
  // Every radar product is a map layer of the public service (see tests/radar).
  EXPECT_EQ(e.radar, MapLayerRadarTemplates("https://opengeo.ncep.noaa.gov/geoserver/"));
  for (const std::string& radar : e.radar) {
    EXPECT_TRUE(radar.starts_with("https://opengeo.ncep.noaa.gov/geoserver/{")) << radar;
    EXPECT_NE(radar.find("BBOX={bbox}&WIDTH={width}&HEIGHT={height}"), std::string::npos) << radar;
  }
  // Every list is valid as a setting of its own and has a second source.
  for (const std::string* list : {&e.obsFile, &e.guidance}) {
    Endpoints copy = e;
    EXPECT_EQ(ApplyEndpointSetting(copy, "guidance", *list), std::nullopt) << *list;
    EXPECT_EQ(Templates(*list).size(), 2u) << *list;
  }
  // The second observation template upper-cases the id (egll gives EGLL). The second guidance
  // template uses the three-letter form, so phnl gives MAVHNL.
  EXPECT_EQ(FillUrlTemplate(Templates(e.obsFile)[1], "egll"),
            "https://aviationweather.gov/api/data/metar?ids=EGLL&format=raw");
  EXPECT_EQ(FillUrlTemplate(Templates(e.guidance)[1], "phnl"),
            "https://mesonet.agron.iastate.edu/cgi-bin/afos/retrieve.py?pil=MAVHNL&matches=PHNL"
            "&fmt=text&limit=1");
  EXPECT_EQ(e.maker, "https://www.chartnook.com");
  ASSERT_EQ(e.timeServers.size(), 7u);
  for (const HostPort& hp : e.timeServers) {
    EXPECT_TRUE(hp.host.ends_with(".nist.gov")) << hp.host;
    EXPECT_EQ(hp.port, 13);
  }
}

TEST(EndpointDefaults, ClassicLayoutOnAGivenServer) {
  // The base's trailing slash is not doubled in the filled URLs.
  const Endpoints e = ClassicEndpoints("http://127.0.0.1:8080/");
  EXPECT_EQ(FillUrlTemplate(e.obsFile, "KBIS"), "http://127.0.0.1:8080/data/METAR/KBIS.1.txt");
  EXPECT_EQ(FillUrlTemplate(e.obsQuery, "EGLL"),
            "http://127.0.0.1:8080/cgi-bin/mgetmetar.pl?cccc=EGLL");
  EXPECT_EQ(FillUrlTemplate(e.guidance, "KBIS"),
            "http://127.0.0.1:8080/cgi-bin/mos/getmav.pl?sta=KBIS");
  EXPECT_EQ(FillUrlTemplate(e.obsHistory, "kbis"),
            "http://127.0.0.1:8080/api/data/metar?ids=KBIS&format=raw&hours=72");
  // Radar products 0 to 5 map to these six directories, in this order.
  const char* dirs[] = {"DS.p19r0", "DS.p20-r", "DS.p37cr", "DS.p38cr", "DS.78ohp", "DS.80stp"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(FillUrlTemplate(e.radar[i], "kbis"),
              std::string("http://127.0.0.1:8080/radar/images/") + dirs[i] + "/SI.kbis/latest.gif");
  }
}

// Keys match regardless of case, values are trimmed, and an empty radar template is accepted.
// maker loses its trailing slash, timeN sets entry N-1, and a bracketed IPv6 host is stored
// without brackets and with port 13.
TEST(EndpointSettings, EveryKeySetsItsEndpoint) {
  Endpoints e = DefaultEndpoints();
  EXPECT_EQ(ApplyEndpointSetting(e, "observation_file", " http://a/{ID}.TXT "), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "Observation_Query", "https://b/q?c={id}"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "guidance", "http://c:81/m?s={id}"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "observation_history", "http://h/m?ids={ID}&hours=72"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "radar3", "http://d/{product}/{id}.gif"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "radar0", ""), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "radar5", "http://e/{site}/{region}?b={bbox}&w={width}&h={height}"),
            std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "maker", "http://maker.example/"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "time2", "localhost:1313"), std::nullopt);
  EXPECT_EQ(ApplyEndpointSetting(e, "time7", "[::1]"), std::nullopt);
  EXPECT_EQ(e.obsFile, "http://a/{ID}.TXT");
  EXPECT_EQ(e.obsQuery, "https://b/q?c={id}");
  EXPECT_EQ(e.guidance, "http://c:81/m?s={id}");
  EXPECT_EQ(e.obsHistory, "http://h/m?ids={ID}&hours=72");
  EXPECT_EQ(e.radar[3], "http://d/{product}/{id}.gif");
  EXPECT_EQ(e.radar[0], "");
  EXPECT_EQ(e.radar[5], "http://e/{site}/{region}?b={bbox}&w={width}&h={height}");
  EXPECT_EQ(e.maker, "http://maker.example");
  EXPECT_EQ(e.timeServers[1].host, "localhost");
  EXPECT_EQ(e.timeServers[1].port, 1313);
  EXPECT_EQ(e.timeServers[6].host, "::1");
  EXPECT_EQ(e.timeServers[6].port, 13);
  EXPECT_EQ(e.timeServers[0].host, "time.nist.gov");

  // The bare time key sets all seven entries at once.
  EXPECT_EQ(ApplyEndpointSetting(e, "time", "127.0.0.1:5013"), std::nullopt);
  ASSERT_EQ(e.timeServers.size(), 7u);
  for (const HostPort& hp : e.timeServers) {
    EXPECT_EQ(hp.host, "127.0.0.1");
    EXPECT_EQ(hp.port, 5013);
  }

  // classic replaces the observation, guidance and radar templates with its layout and leaves
  // maker as it was.
  EXPECT_EQ(ApplyEndpointSetting(e, "classic", "http://127.0.0.1:9000"), std::nullopt);
  const Endpoints classic = ClassicEndpoints("http://127.0.0.1:9000");
  EXPECT_EQ(e.obsFile, classic.obsFile);
  EXPECT_EQ(e.obsQuery, classic.obsQuery);
  EXPECT_EQ(e.guidance, classic.guidance);
  EXPECT_EQ(e.radar, classic.radar);
  EXPECT_EQ(e.maker, "http://maker.example");  // not part of the classic layout

  // radar_layers replaces only the radar templates, so the classic observation file stays.
  EXPECT_EQ(ApplyEndpointSetting(e, "radar_layers", "http://127.0.0.1:9001/geoserver"), std::nullopt);
  EXPECT_EQ(e.radar, MapLayerRadarTemplates("http://127.0.0.1:9001/geoserver"));
  EXPECT_EQ(e.obsFile, classic.obsFile);
}

TEST(EndpointSettings, MalformedValuesAreRefusedAndChangeNothing) {
  struct Case {
    const char* key;
    const char* value;
    const char* messagePart;
  } cases[] = {
      {"nonsense", "x", "unknown endpoint key 'nonsense'"},
      {"radar6", "http://h/{id}", "unknown endpoint key"},
      {"time8", "h", "unknown endpoint key"},
      {"time0", "h", "unknown endpoint key"},
      {"observation_file", "", "http://"},
      {"observation_file", "ftp://h/{id}", "http://"},
      {"observation_file", "/data/{id}", "http://"},
      {"observation_file", "http:///data/{id}", "names no host"},
      {"observation_file", "http://h/{id} x", "got 'x'"},
      {"observation_file", "http://h/{id}\x01", "control character"},
      {"guidance", "http://a/{id} http://{id}.example/x", "host"},
      {"observation_query", " \t ", "http://"},
      {"observation_file", "http://h/{product}", "unknown placeholder {product}"},
      {"observation_file", "http://h/{name}", "unknown placeholder {name}"},
      {"observation_file", "http://h/{id", "unclosed"},
      {"guidance", "http://{id}.example/x", "host"},
      {"maker", "http://h/{id}", "unknown placeholder"},
      {"guidance", "http://h/?b={bbox}", "unknown placeholder {bbox}"},
      {"observation_query", "http://h/{site}", "unknown placeholder {site}"},
      {"radar1", "http://h/{sites}", "unknown placeholder {sites}"},
      {"radar2", "http://{site}.h/x", "host"},
      {"radar_layers", "http://h/{site}", "unknown placeholder"},
      {"classic", "127.0.0.1:8080", "http://"},
      {"time", "", "missing host"},
      {"time", "host:", "missing port"},
      {"time", "host:0", "port number"},
      {"time", "host:65536", "port number"},
      {"time", "host:13x", "port number"},
      {"time", "ho st", "not a host name"},
      {"time", "a/b", "not a host name"},
      {"time", "[::1", "unclosed"},
      {"time", "[::1]x", "unexpected text"},
      {"alerts", "http://h/?p={id}", "unknown placeholder {id}"},
      {"alerts", "http://{lat}.example/x", "host"},
      {"alerts", "ftp://h/{lat}", "http://"},
      {"observation_file", "http://h/{lat}", "unknown placeholder {lat}"},
      {"alerts_contact", "me\r\nX-Injected: 1", "printable"},
  };
  for (const Case& c : cases) {
    Endpoints e = DefaultEndpoints();
    const std::optional<std::string> err = ApplyEndpointSetting(e, c.key, c.value);
    ASSERT_TRUE(err.has_value()) << c.key << " = " << c.value;
    EXPECT_NE(err->find(c.messagePart), std::string::npos) << *err;
    const Endpoints d = DefaultEndpoints();
    EXPECT_EQ(e.obsFile, d.obsFile);
    EXPECT_EQ(e.guidance, d.guidance);
    EXPECT_EQ(e.maker, d.maker);
    EXPECT_EQ(e.timeServers.size(), 7u);
    EXPECT_EQ(e.timeServers[0].host, d.timeServers[0].host);
  }
}

// Runs of blanks and tabs split a value. Order and duplicates are kept, and an all-blank value
// gives no templates.
TEST(EndpointLists, BlanksSeparateTemplatesKeptInOrder) {
  struct Case {
    const char* value;
    std::vector<std::string> templates;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"http://a/{id}", {"http://a/{id}"}},
      {"http://a/{id} http://b/{ID}", {"http://a/{id}", "http://b/{ID}"}},
      {"  http://a/{id}\t\thttp://b/{ID}   http://c/x  ", {"http://a/{id}", "http://b/{ID}", "http://c/x"}},
      {"http://a/{id} http://a/{id}", {"http://a/{id}", "http://a/{id}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Templates(c.value), c.templates) << c.value;
}

TEST(EndpointLists, EveryWebKeyTakesAListAndEveryFormOfTheValueGivesTheSameList) {
  // Each listed web key takes a list. The stored string is the templates joined by single spaces,
  // whether it was set directly, from a file or through --endpoint.
  for (const char* key : {"observation_file", "observation_query", "guidance", "radar4"}) {
    Endpoints e = DefaultEndpoints();
    ASSERT_EQ(ApplyEndpointSetting(e, key, "  http://a/{id}\t https://b:81/q?s={ID}  "), std::nullopt)
        << key;
    // Picks the field the key has just set.
    const std::string& field = std::string(key) == "observation_file"    ? e.obsFile
                               : std::string(key) == "observation_query" ? e.obsQuery
                               : std::string(key) == "guidance"          ? e.guidance
                                                                         : e.radar[4];
    EXPECT_EQ(field, "http://a/{id} https://b:81/q?s={ID}") << key;
    EXPECT_EQ(Templates(field), (std::vector<std::string>{"http://a/{id}", "https://b:81/q?s={ID}"}));
  }
  TempDir dir;
  // The file line ends in CR LF and separates its templates with three spaces. Both are normalized
  // in the stored value.
  const std::string file = dir.Write("e.ini", "guidance = http://a/{id}   http://b/{id}\r\n");
  std::vector<std::string> args = {"--endpoints", file, "--endpoint",
                                   "observation_file=http://c/{id} http://d/{id}"};
  Endpoints e = DefaultEndpoints();
  ASSERT_EQ(ApplyEndpointOptions(e, args), std::nullopt);
  EXPECT_EQ(e.guidance, "http://a/{id} http://b/{id}");
  EXPECT_EQ(e.obsFile, "http://c/{id} http://d/{id}");
}

TEST(EndpointFile, CommentsBlankLinesCrLfAndByteOrderMark) {
  TempDir dir;
  // The file has a byte order mark, # comments, blank lines, CR LF endings and blanks around key
  // and value, all accepted. A commented-out key is not applied.
  const std::string path = dir.Write("e.ini",
                                     "\xEF\xBB\xBF# local test servers\r\n"
                                     "\r\n"
                                     "  classic = http://127.0.0.1:8080  \r\n"
                                     "# observation_file = http://ignored/{id}\r\n"
                                     "time=127.0.0.1:1313\r\n"
                                     "maker = http://127.0.0.1:8080/");
  Endpoints e = DefaultEndpoints();
  ASSERT_EQ(ApplyEndpointFile(e, path), std::nullopt);
  EXPECT_EQ(e.obsFile, "http://127.0.0.1:8080/data/METAR/{id}.1.txt");
  // time without a number sets every entry, so entry 3 also reads port 1313.
  EXPECT_EQ(e.timeServers[3].port, 1313);
  // maker loses its trailing slash here too.
  EXPECT_EQ(e.maker, "http://127.0.0.1:8080");
}

TEST(EndpointFile, MissingFileIsNoErrorAndChangesNothing) {
  TempDir dir;
  Endpoints e = DefaultEndpoints();
  // An absent file is no error and leaves every value alone.
  EXPECT_EQ(ApplyEndpointFile(e, dir.Path("absent.ini")), std::nullopt);
  EXPECT_EQ(e.obsFile, DefaultEndpoints().obsFile);
}

TEST(EndpointFile, ErrorsNameTheFileAndLine) {
  TempDir dir;
  Endpoints e = DefaultEndpoints();
  const std::string noEquals = dir.Write("a.ini", "# ok\nguidance http://h/{id}\n");
  std::optional<std::string> err = ApplyEndpointFile(e, noEquals);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("a.ini line 2: expected key = value"), std::string::npos) << *err;

  const std::string badKey = dir.Write("b.ini", "time = 127.0.0.1\n\nradar9 = http://h/\n");
  err = ApplyEndpointFile(e, badKey);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("b.ini line 3: unknown endpoint key 'radar9'"), std::string::npos) << *err;

  // Path("") is the folder itself, which is refused with a message that mentions the folder.
  err = ApplyEndpointFile(e, dir.Path(""));  // the folder itself
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("folder"), std::string::npos) << *err;
}

TEST(EndpointOptions, ConsumesItsOwnOptionsAndKeepsTheRestInOrder) {
  TempDir dir;
  const std::string file = dir.Write("e.ini", "classic = http://127.0.0.1:7000\n");
  // The separate and the = forms of --endpoint are both consumed, as is --endpoints FILE. Other
  // arguments stay in their order.
  std::vector<std::string> args = {"--station", "KBIS", "--endpoints", file,
                                   "--endpoint", "time=127.0.0.1:1313", "extra",
                                   "--endpoint=guidance=http://g/{id}", "--units", "Metric"};
  Endpoints e = DefaultEndpoints();
  ASSERT_EQ(ApplyEndpointOptions(e, args), std::nullopt);
  EXPECT_EQ(args, (std::vector<std::string>{"--station", "KBIS", "extra", "--units", "Metric"}));
  // The file's classic layout is applied first, and the --endpoint options are applied on top of
  // it.
  EXPECT_EQ(e.obsFile, "http://127.0.0.1:7000/data/METAR/{id}.1.txt");
  EXPECT_EQ(e.guidance, "http://g/{id}");  // later options override the file
  EXPECT_EQ(e.timeServers[0].port, 1313);
}

TEST(EndpointOptions, ProblemsAreReported) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* messagePart;
  } cases[] = {
      {{"--endpoint"}, "--endpoint needs a value"},
      {{"--endpoints"}, "--endpoints needs a value"},
      {{"--endpoints", dir.Path("absent.ini")}, "no such file"},
      {{"--endpoint", "guidance"}, "KEY=VALUE"},
      {{"--endpoint=bogus=1"}, "unknown endpoint key 'bogus'"},
      {{"--endpoint", "time=:13"}, "missing host"},
  };
  for (Case& c : cases) {
    Endpoints e = DefaultEndpoints();
    const std::optional<std::string> err = ApplyEndpointOptions(e, c.args);
    ASSERT_TRUE(err.has_value()) << c.messagePart;
    EXPECT_NE(err->find(c.messagePart), std::string::npos) << *err;
  }
}

TEST(EndpointOptions, ConfigureReadsTheFileThenTheOptions) {
  TempDir dir;
  const std::string file = dir.Write("skyticker-endpoints.ini",
                                     "guidance = http://file/{id}\nmaker = http://file\n");
  std::vector<std::string> args = {"--endpoint", "maker=http://option"};
  Endpoints e;
  // The file is read first and the options after, so the option's maker wins while the file's
  // guidance stays. e was only default-constructed, yet it ends with the default observation file.
  // The consumed options leave args empty.
  ASSERT_EQ(ConfigureEndpoints(e, args, file), std::nullopt);
  EXPECT_EQ(e.guidance, "http://file/{id}");
  EXPECT_EQ(e.maker, "http://option");
  EXPECT_EQ(e.obsFile, DefaultEndpoints().obsFile);
  EXPECT_TRUE(args.empty());
}

TEST(EndpointOptions, EachPresentFileAppliesInTurnALaterOneWinning) {
  TempDir dir;
  const std::string system = dir.Write("system.ini", "guidance = http://system/{id}\nmaker = http://system\n");
  const std::string user = dir.Write("user.ini", "maker = http://user\n");
  const std::string broken = dir.Write("broken.ini", "maker http://nothing\n");
  std::vector<std::string> args;
  Endpoints e;
  // Files are applied in the order listed. A missing one is skipped and a later one wins.
  ASSERT_EQ(ConfigureEndpoints(e, args, {system, dir.Path("missing.ini"), user}), std::nullopt);
  EXPECT_EQ(e.guidance, "http://system/{id}");  // not named again: kept
  EXPECT_EQ(e.maker, "http://user");
  // A bad line in any of them stops with its name.
  const std::optional<std::string> err = ConfigureEndpoints(e, args, {system, broken, user});
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("broken.ini line 1"), std::string::npos) << *err;
}

}  // namespace

// Alerts take {lat} and {lon} with four decimals. 46.77274999 rounds to 46.7727, -0.00001 prints
// as 0.0000 without a minus sign, and the limits 90 and -180 pass. A latitude over 90, a longitude
// over 180 or NaN gives no URL.
TEST(AlertsEndpoint, PositionFillsTheTemplateWithFourDecimals) {
  const Endpoints d = DefaultEndpoints();
  EXPECT_EQ(d.alerts, "https://api.weather.gov/alerts/active?point={lat},{lon}");
  EXPECT_EQ(d.alertsContact, kDefaultAlertsContact);
  struct Case {
    double lat, lon;
    std::optional<std::string> url;
  } cases[] = {
      {46.7727, -100.7458, "https://api.weather.gov/alerts/active?point=46.7727,-100.7458"},
      {46.77274999, -100.74584, "https://api.weather.gov/alerts/active?point=46.7727,-100.7458"},
      {-0.00001, 0, "https://api.weather.gov/alerts/active?point=0.0000,0.0000"},
      {90, -180, "https://api.weather.gov/alerts/active?point=90.0000,-180.0000"},
      {90.5, 0, std::nullopt},
      {0, 181, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FillAlertsTemplate(d.alerts, c.lat, c.lon), c.url) << c.lat << "," << c.lon;

  Endpoints e = DefaultEndpoints();
  // alerts takes a list like the other web keys, with blanks trimmed and used as separators.
  EXPECT_EQ(ApplyEndpointSetting(e, "alerts", " http://127.0.0.1:9/a?p={lat},{lon}  http://b/{lat}/{lon} "),
            std::nullopt);
  EXPECT_EQ(Templates(e.alerts), (std::vector<std::string>{"http://127.0.0.1:9/a?p={lat},{lon}", "http://b/{lat}/{lon}"}));
  // An empty alerts value is accepted and leaves no template.
  EXPECT_EQ(ApplyEndpointSetting(e, "alerts", ""), std::nullopt);  // no alerts read
  EXPECT_TRUE(Templates(e.alerts).empty());
  // The contact key matches regardless of case and its value is trimmed.
  EXPECT_EQ(ApplyEndpointSetting(e, "ALERTS_CONTACT", " ops@example.org "), std::nullopt);
  EXPECT_EQ(e.alertsContact, "ops@example.org");
  // The classic layout serves alerts on the same server.
  EXPECT_EQ(ApplyEndpointSetting(e, "classic", "http://127.0.0.1:9000"), std::nullopt);
  EXPECT_EQ(e.alerts, "http://127.0.0.1:9000/alerts/active?point={lat},{lon}");
}
