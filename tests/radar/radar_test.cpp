#include "radar/radar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(RadarImageUrl, TodaysPublicServiceServesNeitherCompositeNorPrecipitation) {
  const Endpoints defaults = DefaultEndpoints();
  // The public service has one base reflectivity image per site, upper-case site.
  EXPECT_EQ(RadarImageUrl(defaults, 0, "kbis"),
            std::optional<std::string>("https://radar.weather.gov/ridge/standard/KBIS_0.gif"));
  for (int index = 2; index < kRadarProductCount; ++index) {
    EXPECT_EQ(RadarImageUrl(defaults, index, "kbis"), std::nullopt) << index;
  }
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

TEST(PlanRadarRefresh, WhatEachRefreshPrintsAndRequests) {
  Endpoints e = ClassicEndpoints("http://h:8");
  e.radar[3] = "";
  using Lines = std::vector<std::string>;
  const Lines outOfRange = {"", "Not within adequate range", " of an U.S. Radar"};
  const Lines waitThenOutOfRange = {"Please Wait...", "", "Not within adequate range",
                                    " of an U.S. Radar"};
  const struct {
    const char* site;
    int index;
    bool now;
    bool clear;
    Lines lines;
    bool requests;
  } cases[] = {
      {"kbis", 0, true, true, {"Please Wait..."}, true},
      {"kbis", 5, false, false, {}, true},
      {"kbis", 6, true, true, {"Please Wait..."}, false},
      {"kbis", -1, false, false, {}, false},
      {"++++", 3, true, true, waitThenOutOfRange, false},
      {"++++", 0, false, false, outOfRange, false},
      // No site: the lines come whatever the index.
      {"++++", 6, true, true, waitThenOutOfRange, false},
      {"++++", 6, false, false, outOfRange, false},
      // A product the configured server does not serve.
      {"kbis", 3, true, true, {"Please Wait...", "Not available from this radar server"}, false},
      {"kbis", 3, false, false, {}, false},
      // Only the exact marker means no site.
      {"+++", 0, true, true, {"Please Wait..."}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " " + std::to_string(c.index) + (c.now ? " now" : " quiet"));
    RadarRefreshPlan plan = PlanRadarRefresh(e, c.site, c.index, c.now);
    EXPECT_EQ(plan.clear, c.clear);
    EXPECT_EQ(plan.lines, c.lines);
    EXPECT_EQ(plan.url.has_value(), c.requests);
    if (c.requests) {
      EXPECT_EQ(plan.url, RadarImageUrl(e, c.index, c.site));
    }
  }
}

}  // namespace
