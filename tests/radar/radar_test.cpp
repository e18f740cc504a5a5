#include "radar/radar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

#include "net/nist_clock.h"

namespace {

struct ProductCase {
  int index;
  const char* caption;
  const char* classicUrl;
};

TEST(RadarProducts, CaptionsAndClassicPaths) {
  const ProductCase cases[] = {
      {0, "Base Reflectivity - Short Range", "http://h:8/radar/images/DS.p19r0/SI.kbis/latest.gif"},
      {1, "Base Reflectivity - Long Range", "http://h:8/radar/images/DS.p20-r/SI.kbis/latest.gif"},
      {2, "Composite Reflectivity - Short Range",
       "http://h:8/radar/images/DS.p37cr/SI.kbis/latest.gif"},
      {3, "Composite Reflectivity - Long Range",
       "http://h:8/radar/images/DS.p38cr/SI.kbis/latest.gif"},
      {4, "One-Hour Storm Precipitation", "http://h:8/radar/images/DS.78ohp/SI.kbis/latest.gif"},
      {5, "Storm Total Precipitation", "http://h:8/radar/images/DS.80stp/SI.kbis/latest.gif"},
  };
  const Endpoints classic = ClassicEndpoints("http://h:8");
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STREQ(RadarProducts()[c.index].caption, c.caption);
    // The site goes in as given: lower case stays lower case.
    EXPECT_EQ(RadarImageUrl(classic, c.index, "kbis"), std::optional<std::string>(c.classicUrl));
  }
}

TEST(RadarImageUrl, IndexOutsideTheSixProductsHasNoUrl) {
  const Endpoints classic = ClassicEndpoints("http://h:8");
  for (int index : {-32768, -1, 6, 7, 32767}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(IsRadarProductIndex(index));
    EXPECT_EQ(RadarImageUrl(classic, index, "kbis"), std::nullopt);
  }
}

TEST(RadarImageUrl, EmptyTemplateMeansNotServed) {
  Endpoints e = ClassicEndpoints("http://h:8");
  e.radar[4] = "";
  EXPECT_EQ(RadarImageUrl(e, 4, "kbis"), std::nullopt);
  EXPECT_TRUE(RadarImageUrl(e, 5, "kbis").has_value());
}

TEST(RadarImageUrl, TemplatePlaceholders) {
  Endpoints e;
  e.radar[2] = "https://example.test/{product}/{ID}/{id}.gif";
  // The product directory fills {product}; the site fills {id} and {ID}.
  EXPECT_EQ(RadarImageUrl(e, 2, "kbis"),
            std::optional<std::string>(FillUrlTemplate(e.radar[2], "kbis", "DS.p37cr")));
  EXPECT_EQ(RadarImageUrl(e, 3, "kbis"), std::nullopt);
}

TEST(RadarImageUrl, SiteCannotAddPathSegments) {
  const Endpoints classic = ClassicEndpoints("http://h:8");
  auto url = RadarImageUrl(classic, 0, "a/../b?c");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->find("SI.a/"), std::string::npos) << *url;
  EXPECT_EQ(url->find('?'), std::string::npos) << *url;
}

TEST(RadarImageUrl, DefaultsListEachProductsCandidateLayersOnTodaysMapLayerService) {
  const Endpoints defaults = DefaultEndpoints();
  const GeoPoint bismarck{46.770833, -100.76055};
  const std::string service = "https://opengeo.ncep.noaa.gov/geoserver";
  const std::string common =
      "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=EPSG:3857&BBOX=";
  const struct {
    int index;
    const char* site;
    std::vector<std::pair<const char*, const char*>> candidates;  // path after the service, layer
  } cases[] = {
      {0, "kbis", {{"/kbis/ows", "kbis_sr_bref"}, {"/kbis/ows", "kbis_bref_raw"}, {"/kbis/ows", "kbis_bref"}}},
      {1, "kbis", {{"/kbis/ows", "kbis_sr_bref"}, {"/kbis/ows", "kbis_bref_raw"}, {"/kbis/ows", "kbis_bref"}}},
      {2, "kbis", {{"/kbis/ows", "kbis_cref"}, {"/conus/conus_cref_qcd/ows", "conus_cref_qcd"}}},
      {3, "pahg", {{"/pahg/ows", "pahg_cref"}, {"/alaska/alaska_cref_qcd/ows", "alaska_cref_qcd"}}},
      {3, "tjua", {{"/tjua/ows", "tjua_cref"}, {"/carib/carib_cref_qcd/ows", "carib_cref_qcd"}}},
      {2, "phki", {{"/phki/ows", "phki_cref"}, {"/hawaii/hawaii_cref_qcd/ows", "hawaii_cref_qcd"}}},
      {2, "pgua", {{"/pgua/ows", "pgua_cref"}, {"/guam/guam_cref_qcd/ows", "guam_cref_qcd"}}},
      {4, "kbis", {{"/kbis/ows", "kbis_boha"}, {"/kbis/ows", "kbis_bohp"}}},
      {5, "KBIS", {{"/kbis/ows", "kbis_bdsa"}, {"/kbis/ows", "kbis_bstp"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.site);
    // Without the site's place there is no box to ask for.
    EXPECT_EQ(RadarImageUrl(defaults, c.index, c.site), std::nullopt);
    const RadarFrame frame = FrameFor(c.index, bismarck, 620, 620);
    const SiteProjection map(frame);
    const std::vector<std::string> list = RadarTemplates(defaults, c.index);
    ASSERT_EQ(list.size(), c.candidates.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(IsLayerTemplate(list[i]));
      const auto url = RadarTemplateUrl(list[i], c.index, c.site, &frame);
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(*url, service + c.candidates[i].first + common + map.BboxText() +
                          "&WIDTH=620&HEIGHT=620&FORMAT=image/png&TRANSPARENT=TRUE&LAYERS=" +
                          c.candidates[i].second + "&EXCEPTIONS=XML");
    }
  }
  // Short and long range are different pictures of the same layer.
  const RadarFrame shortRange = FrameFor(0, bismarck, 620, 620);
  const RadarFrame longRange = FrameFor(1, bismarck, 620, 620);
  EXPECT_EQ(shortRange.rangeKm, 230);
  EXPECT_EQ(longRange.rangeKm, 460);
  EXPECT_NE(RadarImageUrl(defaults, 0, "kbis", &shortRange), RadarImageUrl(defaults, 1, "kbis", &longRange));
}

TEST(RadarImageUrl, AMapServiceBehindACgiKeepsItsQueryAfterThePath) {
  const RadarFrame frame = FrameFor(0, GeoPoint{46.77, -100.76}, 620, 620);
  for (const char* base : {"http://127.0.0.1:8/cgi-bin/mapserv?map=/srv/radar.map",
                           "http://127.0.0.1:8/cgi-bin/mapserv/?map=/srv/radar.map&"}) {
    SCOPED_TRACE(base);
    const auto templates = MapLayerRadarTemplates(base);
    const auto url = RadarTemplateUrl(Templates(templates[0]).front(), 0, "kbis", &frame);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(std::count(url->begin(), url->end(), '?'), 1) << *url;
    EXPECT_TRUE(url->starts_with("http://127.0.0.1:8/cgi-bin/mapserv/kbis/ows?map=/srv/radar.map&SERVICE=WMS&"))
        << *url;
    // The capabilities of the layer are asked at the same map.
    const auto query = LayerTimeQueryFor(*url);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(query->url,
              "http://127.0.0.1:8/cgi-bin/mapserv/kbis/ows?map=/srv/radar.map&SERVICE=WMS&VERSION=1.3.0&"
              "REQUEST=GetCapabilities");
  }
}

TEST(FillRadarTemplate, Placeholders) {
  const RadarFrame frame{{46.77, -100.76}, 230, 400, 300};
  const SiteProjection map(frame);
  const struct {
    const char* tmpl;
    const char* site;
    std::optional<std::string> url;
  } cases[] = {
      {"http://h/{site}/{id}/{ID}/{product}", "kBis", "http://h/kbis/kBis/KBIS/DS.p19r0"},
      {"http://h/{region}_x?b={bbox}&w={width}&h={height}", "pahg",
       "http://h/alaska_x?b=" + map.BboxText() + "&w=400&h=300"},
      // What the site brings is percent-encoded wherever it goes.
      {"http://h/{site}/{region}?q={id}", "a/b?c&d={bbox}", "http://h/a%2Fb%3Fc%26d%3D%7Bbbox%7D/conus?q=a%2Fb%3Fc%26d%3D%7Bbbox%7D"},
      // Unknown braces stay as they are.
      {"http://h/{nope}/{site", "kbis", "http://h/{nope}/{site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(FillRadarTemplate(c.tmpl, c.site, "DS.p19r0", &map), c.url);
  }
  EXPECT_EQ(FillRadarTemplate("http://h/{bbox}", "kbis", "", nullptr), std::nullopt);
  EXPECT_EQ(FillRadarTemplate("http://h/{site}.gif", "kbis", "", nullptr),
            std::optional<std::string>("http://h/kbis.gif"));
}

TEST(MakeRadarTag, FiveDigitsRoundedToNearest) {
  const struct {
    double random;
    const char* tag;
  } cases[] = {
      {0.0, "Radar00000"},
      {0.000004, "Radar00000"},
      {0.000006, "Radar00001"},
      {0.00042, "Radar00042"},
      {0.12345, "Radar12345"},
      {0.5, "Radar50000"},
      {0.999994, "Radar99999"},
      // Rounds up to a sixth digit: the mask gives at least five.
      {0.999996, "Radar100000"},
      {-0.25, "Radar00000"},
      {std::numeric_limits<double>::quiet_NaN(), "Radar00000"},
      {7.0, "Radar100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.random);
    EXPECT_EQ(MakeRadarTag(c.random), c.tag);
    EXPECT_TRUE(IsRadarTag(MakeRadarTag(c.random)));
  }
}

TEST(IsRadarTag, OnlyTheRadarPrefix) {
  EXPECT_TRUE(IsRadarTag("Radar12345"));
  EXPECT_FALSE(IsRadarTag("radar12345"));
  EXPECT_FALSE(IsRadarTag("obs-KBIS12"));
  EXPECT_FALSE(IsRadarTag("tim-1"));
  EXPECT_FALSE(IsRadarTag("Rada"));
  EXPECT_FALSE(IsRadarTag(""));
}

TEST(PlanRadarRefresh, WhatEachRefreshShowsAndRequests) {
  Endpoints e = ClassicEndpoints("http://h:8");
  e.radar[3] = "";
  e.radar[4] = "http://h:8/{site}/ows?BBOX={bbox}";
  using Lines = std::vector<std::string>;
  const Lines outOfRange = {"Not within adequate range", " of an U.S. Radar"};
  const std::optional<GeoPoint> at = GeoPoint{46.77, -100.76};
  const struct {
    const char* site;
    int index;
    bool now;
    std::optional<GeoPoint> position;
    bool clear;
    Lines lines;
    bool requests;
    bool composed;
  } cases[] = {
      {"kbis", 0, true, {}, true, {"Please Wait..."}, true, false},
      {"kbis", 5, false, {}, false, {}, true, false},
      {"kbis", 6, true, {}, true, {"Please Wait..."}, false, false},
      {"kbis", -1, false, {}, false, {}, false, false},
      // No site: the same message in place of the wait text, now or quietly, any index.
      {"++++", 3, true, at, true, outOfRange, false, false},
      {"++++", 0, false, at, true, outOfRange, false, false},
      {"++++", 6, true, {}, true, outOfRange, false, false},
      // A product the configured server does not serve.
      {"kbis", 3, true, {}, true, {"Not available from this radar server"}, false, false},
      {"kbis", 3, false, {}, false, {}, false, false},
      // A map layer is composed around the site's place, which must be known.
      {"kbis", 4, true, at, true, {"Please Wait..."}, true, true},
      {"kbis", 4, false, at, false, {}, true, true},
      {"kbis", 4, true, {}, true, {"Radar site not in radar-out.stn"}, false, false},
      {"kbis", 4, false, {}, false, {}, false, false},
      // Only the exact marker means no site.
      {"+++", 0, true, {}, true, {"Please Wait..."}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + std::to_string(c.index) + (c.now ? " now" : " quiet"));
    RadarRefreshPlan plan = PlanRadarRefresh(e, c.site, c.index, c.now, c.position, 620, 600);
    EXPECT_EQ(plan.clear, c.clear);
    EXPECT_EQ(plan.lines, c.lines);
    EXPECT_EQ(plan.url.has_value(), c.requests);
    EXPECT_EQ(plan.frame.has_value(), c.composed);
    if (c.composed) {
      EXPECT_EQ(plan.frame->width, 620);
      EXPECT_EQ(plan.frame->height, 600);
      EXPECT_EQ(plan.frame->rangeKm, 230);
      EXPECT_EQ(plan.url, RadarImageUrl(e, c.index, c.site, &*plan.frame));
    } else if (c.requests) {
      EXPECT_EQ(plan.url, RadarImageUrl(e, c.index, c.site));
    }
  }
}

// A list mixing finished pictures and a map layer, tried from wherever the product's
// cursor stands; the layer is passed over while the site's place is unknown.
TEST(RadarSourceRead, TriesTheListInTurnFromTheTemplateThatDeliveredLast) {
  Endpoints e = ClassicEndpoints("http://h:8");
  e.radar[1] = "http://a/{product}/{id}.gif http://b/ows?LAYERS={site}&BBOX={bbox} http://c/{ID}.png";
  const RadarFrame frame = FrameFor(1, GeoPoint{46.77, -100.76}, 620, 600);
  const std::string a = "http://a/DS.p20-r/kbis.gif";
  const std::string b = "http://b/ows?LAYERS=kbis&BBOX=" + SiteProjection(frame).BboxText();
  const std::string c = "http://c/KBIS.png";
  // The cursor of a product whose template at `delivered` delivered last.
  auto cursorAt = [&](int delivered) {
    RadarSourceRead read(e, 1, "kbis", frame, SourceCursor());
    read.Begin();
    for (int i = 0; i < delivered; ++i) read.Failed();
    return read.Delivered();
  };
  const struct {
    const char* name;
    int delivered;  // -1: none yet
    bool placed;
    std::vector<std::string> tries;
  } cases[] = {
      {"nothing delivered yet", -1, true, {a, b, c}},
      {"site not placed", -1, false, {a, c}},
      {"the layer delivered last", 1, true, {b, c, a}},
      {"the last template delivered last", 2, true, {c, a, b}},
      {"the layer delivered last, the site no longer placed", 1, false, {c, a}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const SourceCursor cursor = k.delivered < 0 ? SourceCursor() : cursorAt(k.delivered);
    RadarSourceRead read(e, 1, "kbis", k.placed ? std::optional(frame) : std::nullopt, cursor);
    std::vector<std::string> tries;
    for (auto t = read.Begin(); t; t = read.Failed()) {
      tries.push_back(t->url);
      // Only the layer is composed, always into the one frame of the read.
      EXPECT_EQ(t->frame.has_value(), t->url == b);
      if (t->frame) {
        EXPECT_EQ(t->frame->height, 600);
      }
    }
    EXPECT_EQ(tries, k.tries);
  }
  EXPECT_EQ(RadarSourceRead(e, 0, "kbis", frame, cursorAt(2)).Begin()->url,
            "http://h:8/radar/images/DS.p19r0/SI.kbis/latest.gif")
      << "a product of one template begins with it whatever the cursor says";
  e.radar[1] = "";
  EXPECT_EQ(RadarSourceRead(e, 1, "kbis", frame, SourceCursor()).Begin(), std::nullopt);
}

TEST(PlanRadarRefresh, AListBeginsWhereTheProductsCursorStands) {
  Endpoints e = ClassicEndpoints("http://h:8");
  e.radar[2] = "http://b/ows?BBOX={bbox} http://c/{ID}.png";
  e.radar[3] = "http://b/ows?BBOX={bbox} http://d/ows?BBOX={bbox}";
  const std::optional<GeoPoint> at = GeoPoint{46.77, -100.76};
  RadarSourceRead second(e, 2, "kbis", std::nullopt, SourceCursor());
  second.Begin();  // the layer is passed over: the finished picture is tried first
  const SourceCursor onSecond = second.Delivered();
  const struct {
    const char* name;
    int index;
    std::optional<GeoPoint> position;
    SourceCursor cursor;
    std::vector<std::string> lines;
    std::optional<std::string> url;
    bool composed;
  } cases[] = {
      {"mixed list, site placed", 2, at, {}, {"Please Wait..."}, "http://b/ows?BBOX=", true},
      {"mixed list, site not placed", 2, {}, {}, {"Please Wait..."}, "http://c/KBIS.png", false},
      {"mixed list, the picture delivered last", 2, at, onSecond, {"Please Wait..."}, "http://c/KBIS.png", false},
      {"layers only, site not placed", 3, {}, {}, {"Radar site not in radar-out.stn"}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RadarRefreshPlan plan = PlanRadarRefresh(e, "kbis", c.index, true, c.position, 620, 620, c.cursor);
    EXPECT_EQ(plan.lines, c.lines);
    EXPECT_EQ(plan.url.has_value(), c.url.has_value());
    if (plan.url && c.url) {
      EXPECT_TRUE(plan.url->starts_with(*c.url)) << *plan.url;
    }
    EXPECT_EQ(plan.frame.has_value(), c.composed);
    // A failed try goes on with the rest of the list, for the same frame.
    EXPECT_EQ(plan.read.frame().has_value(), c.position.has_value());
  }
}

TEST(LayerTime, TheCapabilitiesQueryOfAGetMapUrl) {
  const struct {
    const char* url;
    std::optional<std::string> query;
    const char* layer;
  } cases[] = {
      {"https://h/geoserver/kbis/ows?SERVICE=WMS&REQUEST=GetMap&BBOX=1,2,3,4&LAYERS=kbis_sr_bref",
       "https://h/geoserver/kbis/ows?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities", "kbis_sr_bref"},
      {"http://h:8/w/ows?layers=conus:conus_cref_qcd&request=getmap",
       "http://h:8/w/ows?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities", "conus:conus_cref_qcd"},
      // A CGI's own items stay, in their places; every GetMap parameter goes.
      {"http://h/cgi-bin/mapserv?map=/srv/r.map&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=EPSG:3857"
       "&BBOX=1,2,3,4&WIDTH=620&HEIGHT=620&FORMAT=image/png&TRANSPARENT=TRUE&LAYERS=r&key=abc&EXCEPTIONS=XML"
       "&TIME=2026-01-01T00:00:00Z",
       "http://h/cgi-bin/mapserv?map=/srv/r.map&key=abc&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetCapabilities", "r"},
      {"http://h/radar/images/DS.p19r0/SI.kbis/latest.gif", std::nullopt, ""},
      {"http://h/ows?REQUEST=GetMap", std::nullopt, ""},
      {"http://h/ows?REQUEST=GetLegendGraphic&LAYERS=a", std::nullopt, ""},
      {"http://h/ows?REQUEST=GetMap&LAYERS=a,b", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto q = LayerTimeQueryFor(c.url);
    ASSERT_EQ(q.has_value(), c.query.has_value());
    if (q) {
      EXPECT_EQ(q->url, *c.query);
      EXPECT_EQ(q->layer, c.layer);
    }
  }
}

TEST(LayerTime, GetMapAsksForExceptionsAsXmlAndForAGivenTime) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"http://h/ows?VERSION=1.3.0&REQUEST=GetMap&LAYERS=a", "http://h/ows?VERSION=1.3.0&REQUEST=GetMap&LAYERS=a&EXCEPTIONS=XML"},
      {"http://h/ows?VERSION=1.1.1&REQUEST=GetMap&LAYERS=a",
       "http://h/ows?VERSION=1.1.1&REQUEST=GetMap&LAYERS=a&EXCEPTIONS=application/vnd.ogc.se_xml"},
      // The template's own choice stands.
      {"http://h/ows?REQUEST=GetMap&exceptions=INIMAGE&LAYERS=a", "http://h/ows?REQUEST=GetMap&exceptions=INIMAGE&LAYERS=a"},
      {"http://h/ows?REQUEST=GetCapabilities", "http://h/ows?REQUEST=GetCapabilities"},
      {"http://h/radar/latest.gif", "http://h/radar/latest.gif"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithXmlExceptions(c.url), c.expected) << c.url;

  EXPECT_EQ(WithTime("http://h/ows?map=x&REQUEST=GetMap&TIME=old&LAYERS=a", "2026-02-01T07:05:00-05:00"),
            "http://h/ows?map=x&REQUEST=GetMap&LAYERS=a&TIME=2026-02-01T07:05:00-05:00");
  EXPECT_EQ(WithTime("http://h/ows?REQUEST=GetMap", "2026-02-01T12:05:00+00:00 x"),
            "http://h/ows?REQUEST=GetMap&TIME=2026-02-01T12:05:00%2B00:00%20x");
}

TEST(LayerTime, TimeForms) {
  const UtcSeconds noon = 1769947500;  // 2026-02-01T12:05:00Z
  const struct {
    const char* text;
    std::optional<UtcSeconds> time;
  } cases[] = {
      {"2026-02-01T12:05:00Z", noon},
      {"2026-02-01T12:05Z", noon},
      {"2026-02-01T12:05:00.000Z", noon},
      {"2026-02-01T12:05:00", noon},  // no zone: UTC, as WMS reads it
      {"2026-02-01T07:05:00-05:00", noon},
      {"2026-02-01T12:05:00+00:00", noon},
      {"2026-02-01T13:35:00+0130", noon},
      {"2026-02-02T03:05:00+15", noon},
      {" 2026-02-01T12:05:00Z\n", noon},
      {"1969-12-31T23:59:00Z", -60},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2026-02-01T12:05:00+5:00", std::nullopt},
      {"2026-02-01T12:05:00Q", std::nullopt},
      {"2026-13-01T12:05:00Z", std::nullopt},
      {"2026-02-01", std::nullopt},
      {"current", std::nullopt},
      {"2026-12-13T06:58:12<b>Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWmsTime(c.text), c.time) << c.text;
  EXPECT_EQ(WmsTimeText(noon), "2026-02-01T12:05:00Z");
  EXPECT_EQ(WmsTimeText(-60), "1969-12-31T23:59:00Z");

  const struct {
    const char* text;
    std::optional<std::int64_t> seconds;
  } periods[] = {
      {"PT5M", 300}, {"PT1H30M", 5400}, {"P1D", 86400}, {"P1DT6H", 108000}, {"P2W", 1209600}, {"PT90S", 90},
      {"P1M", std::nullopt},  // a month has no fixed length
      {"P1Y", std::nullopt}, {"PT0M", std::nullopt}, {"PT", std::nullopt}, {"P5", std::nullopt},
      {"T5M", std::nullopt}, {"PT5H5", std::nullopt}, {"P5M", std::nullopt},
  };
  for (const auto& c : periods) EXPECT_EQ(ParseWmsPeriod(c.text), c.seconds) << c.text;
}

TEST(LayerTime, TimeDimensionOfALayerInACapabilitiesDocument) {
  const std::string doc =
      "<WMS_Capabilities><Capability><Layer><Title>kbis</Title>"
      "<Layer queryable=\"1\"><Name>kbis_bdhc</Name>"
      "<Dimension name=\"time\" default=\"2026-12-13T05:00:00Z\" units=\"ISO8601\">x</Dimension></Layer>"
      "<Layer queryable=\"1\"><Name>kbis:kbis_sr_bref</Name><Style><Name>radar_reflectivity</Name></Style>"
      "<Dimension name=\"elevation\" default=\"0.5\">0.5</Dimension>"
      "<Dimension units=\"ISO8601\" name='time' default='2026-12-13T06:58:12.000Z'>"
      "2026-12-13T06:48:00.000Z,2026-12-13T06:58:12.000Z</Dimension></Layer>"
      "<Layer><Name>kbis_boha</Name><Dimension name=\"time\" units=\"ISO8601\">\n"
      "2026-12-13T06:00:00Z, 2026-12-13T06:30:00Z\n</Dimension></Layer>"
      "<Layer><Name>kbis_bdsa</Name></Layer>"
      "<Layer><Name>old_layer</Name><Extent name=\"time\" default=\"2020-01-01T00:00:00Z\"/></Layer>"
      "<Layer><Name>zoned</Name><Dimension name=\"time\" default=\"2026-02-01T07:05:00-05:00\">"
      "2026-02-01T06:55:00-05:00,2026-02-01T07:05:00-05:00</Dimension></Layer>"
      "<Layer><Name>interval</Name><Dimension name=\"time\">2026-02-01T11:00:00Z/2026-02-01T12:05:00Z/PT5M"
      "</Dimension></Layer>"
      "<Layer><Name>continuous</Name><Dimension name=\"time\" default=\"current\">"
      "2026-02-01T00:00:00Z/2026-02-01T12:05:00Z</Dimension></Layer>"
      "<Layer><Name>current</Name><Dimension name=\"time\" default=\"current\">"
      "2026-02-01T12:00:00Z,2026-02-01T12:05:00+00:00</Dimension></Layer>"
      "<Layer><Name>group</Name><Title>mosaics</Title><Layer><Name>conus:conus_cref_qcd</Name>"
      "<Dimension name=\"time\">2026-02-01T12:05:00Z</Dimension></Layer></Layer>"
      "</Layer></Capability></WMS_Capabilities>";
  const UtcSeconds noon = 1769947500;  // 2026-02-01T12:05:00Z
  const UtcSeconds kbisTime = *ParseWmsTime("2026-12-13T06:58:12Z");
  const struct {
    const char* layer;
    bool found;
    std::optional<UtcSeconds> current;
    std::vector<std::string> recent;  // the TIME values of the latest listed times
  } cases[] = {
      {"kbis_sr_bref", true, kbisTime, {"2026-12-13T06:48:00.000Z", "2026-12-13T06:58:12.000Z"}},
      {"kbis:kbis_sr_bref", true, kbisTime, {"2026-12-13T06:48:00.000Z", "2026-12-13T06:58:12.000Z"}},
      {"kbis_bdhc", true, *ParseWmsTime("2026-12-13T05:00:00Z"), {}},
      {"kbis_boha", true, *ParseWmsTime("2026-12-13T06:30:00Z"), {"2026-12-13T06:00:00Z", "2026-12-13T06:30:00Z"}},
      {"kbis_bdsa", false, std::nullopt, {}},  // no time at all
      {"old_layer", true, *ParseWmsTime("2020-01-01T00:00:00Z"), {}},
      {"zoned", true, noon, {"2026-02-01T06:55:00-05:00", "2026-02-01T07:05:00-05:00"}},
      // No default: the end; the last ten times of the period counted back from it.
      {"interval", true, noon,
       {"2026-02-01T11:20:00Z", "2026-02-01T11:25:00Z", "2026-02-01T11:30:00Z", "2026-02-01T11:35:00Z",
        "2026-02-01T11:40:00Z", "2026-02-01T11:45:00Z", "2026-02-01T11:50:00Z", "2026-02-01T11:55:00Z",
        "2026-02-01T12:00:00Z", "2026-02-01T12:05:00Z"}},
      {"continuous", true, noon, {}},
      {"current", true, noon, {"2026-02-01T12:00:00Z", "2026-02-01T12:05:00+00:00"}},
      {"conus_cref_qcd", true, noon, {"2026-02-01T12:05:00Z"}},  // nested in a layer group
      {"kbis_sr_bvel", false, std::nullopt, {}},
      {"radar_reflectivity", false, std::nullopt, {}},  // a style's name is no layer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    const auto times = LayerTimesIn(doc, c.layer);
    ASSERT_EQ(times.has_value(), c.found);
    if (!times) continue;
    EXPECT_EQ(times->current, c.current);
    std::vector<std::string> values;
    for (size_t i = 0; i < times->recent.size(); ++i) {
      values.push_back(times->recent[i].value);
      EXPECT_EQ(times->recent[i].time, *ParseWmsTime(times->recent[i].value));
      if (i > 0) {
        EXPECT_LT(times->recent[i - 1].time, times->recent[i].time);
      }
    }
    EXPECT_EQ(values, c.recent);
  }
  EXPECT_EQ(LayerTimesIn(doc, "interval", 3)->recent.size(), 3u);
  EXPECT_EQ(LayerTimesIn(doc, "interval", 3)->recent.back().value, "2026-02-01T12:05:00Z");
  EXPECT_EQ(LayerTimesIn("", "a"), std::nullopt);
  EXPECT_EQ(LayerTimesIn("<Name>a", "a"), std::nullopt);
  EXPECT_EQ(LayerTimesIn("<Layer><Name>a</Name><Dimension name=\"time\" default=\"x", "a"), std::nullopt);
}

TEST(LayerChoice, WhetherTheCapabilitiesListALayer) {
  const std::string doc =
      "<WMS_Capabilities><Capability><Layer><Name>kbis</Name><Title>kbis</Title>"
      "<Layer><Name>kbis:kbis_bref_raw</Name><Style><Name>kbis_sr_bref</Name></Style></Layer>"
      "<Layer><Name>kbis_bohp</Name></Layer>"
      "<Layer><Title>group</Title><Layer><Name>\n kbis_cref \n</Name></Layer></Layer>"
      "</Layer></Capability></WMS_Capabilities>";
  const struct {
    const char* layer;
    bool listed;
  } cases[] = {
      {"kbis_bref_raw", true},       // listed with its workspace
      {"kbis:kbis_bref_raw", true},
      {"other:kbis_bref_raw", false},  // another workspace's layer of that name
      {"kbis:kbis_bohp", true},      // listed bare
      {"kbis_bohp", true},
      {"kbis_cref", true},           // nested in a group
      {"kbis_sr_bref", false},       // only a style has that name
      {"kbis_boha", false},
      {"kbis", true},
      {"kbi", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CapabilitiesListLayer(doc, c.layer), c.listed) << c.layer;
  EXPECT_FALSE(CapabilitiesListLayer("<html><body>error</body></html>", "kbis_bref_raw"));
}

TEST(LayerTime, CaptionAndAgeOfAnImageTime) {
  const UtcSeconds t = 1797145080;  // 2026-12-13T06:58:00Z
  EXPECT_EQ(ImageTimeCaption(t), "Image time 2026-12-13 06:58 UTC");
  const struct {
    std::int64_t minutesLater;
    const char* age;
  } cases[] = {
      {-5, ""}, {0, ""}, {30, ""}, {31, "31 min old"}, {119, "119 min old"}, {120, "2 h old"},
      {47 * 60 + 59, "47 h old"}, {48 * 60, "2 d old"}, {10 * 24 * 60, "10 d old"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageAgeText(t, t + c.minutesLater * 60), c.age) << c.minutesLater;
}

}  // namespace

namespace {

TEST(RadarImageAge, OnlyAnOldFrameIsSaidToBeOld) {
  const int64_t noon = UtcSecondsOf(2026, 12, 13, 12, 0, 0);
  const struct {
    const char* caption;
    int64_t now;
    const char* text;
  } cases[] = {
      {"Image time 2026-12-13 11:45 UTC", noon, ""},
      {"Image time 2026-12-13 11:30 UTC", noon, ""},  // 30 minutes is not yet old
      {"Image time 2026-12-13 11:18 UTC", noon, "Image 42 min old"},
      {"Image time 2026-12-13 07:00 UTC", noon, "Image 5 h old"},
      {"Image time 2026-12-31 23:50 UTC", UtcSecondsOf(2027, 1, 1, 0, 40, 0), "Image 50 min old"},
      {"", noon, ""},
      {"Image time soon", noon, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RadarImageAgeText(c.caption, c.now), c.text) << c.caption;
}

}  // namespace
