// What a completed observation or guidance read delivers, byte for byte.
#include "net/extract.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "tests/support/reply_shapes.h"

namespace {

const std::string FF(1, static_cast<char>(255));

struct ObsCase {
  const char* name;
  std::string tag;
  std::string reply;  // raw bytes as the server sent them
  std::optional<std::string> delivered;
};

void PrintTo(const ObsCase& c, std::ostream* os) { *os << c.name; }

class ObservationExtraction : public ::testing::TestWithParam<ObsCase> {};

TEST_P(ObservationExtraction, DeliversTheReportLineOrNothing) {
  const ObsCase& c = GetParam();
  const std::optional<Delivery> d = ExtractDelivery(c.tag, c.reply);
  if (!c.delivered) {
    EXPECT_FALSE(d.has_value()) << "delivered: " << (d ? d->text : "");
    return;
  }
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->kind, DeliveryKind::Observation);
  EXPECT_EQ(d->text, *c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObservationExtraction,
    ::testing::Values(
        ObsCase{"StationFileWithDateLine", "obs-KBIS4711",
                "2005/08/21 12:56\nKBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n",
                "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004 "},
        ObsCase{"ReportInTheFirstByteIsNotFound", "obs-KBIS1",
                "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n", std::nullopt},
        ObsCase{"ReportFromTheSecondByteIsFound", "obs-KBIS1",
                "\nKBIS 211256Z 00000KT\n", "KBIS 211256Z 00000KT "},
        ObsCase{"DateTimeGroupOfWrongLength", "obs-KBIS1", "x\nKBIS 2112Z 00000KT\n",
                std::nullopt},
        ObsCase{"ZWithoutTheSpaceAfterIt", "obs-KBIS1", "x\nKBIS 211256Z", std::nullopt},
        ObsCase{"LowerCaseZIsNotAccepted", "obs-KBIS1", "x\nKBIS 211256z 00000KT\n",
                std::nullopt},
        ObsCase{"EveryLineFeedBecomesASpaceAndCarriageReturnsStay", "obs-KBIS1",
                "x\r\nKBIS 211256Z 00000KT\r\nRMK AO2\n\n",
                "KBIS 211256Z 00000KT\r RMK AO2  "},
        ObsCase{"EarlierMentionWithoutTimeIsSkipped", "obs-KBIS1",
                "x\nKBIS METAR follows\nKBIS 211256Z 00000KT\n",
                "KBIS 211256Z 00000KT "},
        ObsCase{"KeyMatchesInsideALine", "obs-KBIS1", "x\nMETAR KBIS 211256Z AUTO\n",
                "KBIS 211256Z AUTO "},
        ObsCase{"OtherStationsReportIsNotTaken", "obs-KBIS1", "x\nKFAR 211253Z 00000KT\n",
                std::nullopt},
        ObsCase{"QueryReplyDeliversOneLine", "obs-EGLL42",
                "2005/08/21 12:50\nEGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015\nnext line\n",
                "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015"},
        ObsCase{"QueryReplyWithoutFollowingLineFeed", "obs-EGLL42",
                "2005/08/21 12:50\nEGLL 211250Z 24010KT 9999", std::nullopt},
        ObsCase{"QueryReplyKeepsCarriageReturn", "obs-EGLL42",
                "<html>\r\nEGLL 211250Z 24010KT\r\n</html>", "EGLL 211250Z 24010KT\r"},
        ObsCase{"QueryReportAfterItsTypeWord", "obs-EGLL42", "x\nMETAR EGLL 211250Z 24010KT\n",
                "EGLL 211250Z 24010KT"},
        ObsCase{"QueryReportMustStartALine", "obs-EGLL42", "x\nSee EGLL 211250Z 24010KT\n",
                std::nullopt},
        ObsCase{"TypeWordMustStartTheLine", "obs-EGLL42", "x\nA METAR EGLL 211250Z 24010KT\n",
                std::nullopt},
        ObsCase{"QueryReportRightAfterTheDroppedByte", "obs-EGLL42",
                "\nEGLL 211250Z 24010KT\n", std::nullopt},
        ObsCase{"QueryKeyNeedsFourCharacterIdentifier", "obs-LFP1234",
                "x\nLFP1 211250Z 24010KT\n", "LFP1 211250Z 24010KT"},
        ObsCase{"ShortIdentifierTakesADigitOfTheNumber", "obs-LFP1234",
                "x\nLFP 211250Z 24010KT\n", std::nullopt},
        ObsCase{"TypedReportAtTheVeryStartForAKStation", "obs-KFAR1",
                "METAR KFAR 211253Z 00000KT\n", "KFAR 211253Z 00000KT "},
        ObsCase{"TypedReportAtTheVeryStartForAnotherStation", "obs-EGLL1",
                "SPECI EGLL 211250Z 24010KT\n", "EGLL 211250Z 24010KT"},
        ObsCase{"TypedReportWithoutLineEnd", "obs-EGLL1", "METAR EGLL 211250Z 24010KT",
                "EGLL 211250Z 24010KT"},
        ObsCase{"SpeciBeforeMetarDeliversOnlyTheSpeci", "obs-KFAR1",
                "SPECI KFAR 211302Z 1SM BR\nMETAR KFAR 211253Z 10SM CLR\n",
                "KFAR 211302Z 1SM BR "},
        ObsCase{"NewestOfSeveralForAnotherStation", "obs-EGLL1",
                "METAR EGLL 211250Z 24010KT\nMETAR EGLL 211220Z 24008KT\n",
                "EGLL 211250Z 24010KT"},
        ObsCase{"OtherStationsReportFirst", "obs-KFAR1",
                "METAR KBIS 211256Z 00000KT\nMETAR KFAR 211253Z 03005KT\nMETAR KFAR 211153Z\n",
                "KFAR 211253Z 03005KT "},
        ObsCase{"UntypedSecondReportEndsTheFirst", "obs-KFAR1",
                "x\nKFAR 211253Z 03005KT\nKFAR 211153Z 02004KT\n", "KFAR 211253Z 03005KT "},
        ObsCase{"UntypedNewestReportInTheFirstByteHidesTheOlderOnes", "obs-KFAR1",
                "KFAR 211253Z 03005KT\nKFAR 211153Z 02004KT\n", std::nullopt},
        ObsCase{"ForecastAfterTheReportEndsIt", "obs-KBIS1",
                "METAR KBIS 211256Z 00000KT\nTAF KBIS 211120Z 2112/2212 00000KT P6SM SKC\n"
                "  FM211500 18010KT P6SM SKC\n",
                "KBIS 211256Z 00000KT "},
        ObsCase{"ContinuationLinesStayUntilTheNextReport", "obs-KBIS1",
                "x\nKBIS 211256Z 00000KT\n     RMK AO2\nKFAR 211253Z 03005KT\n",
                "KBIS 211256Z 00000KT      RMK AO2 "},
        ObsCase{"StationHoldingALineFeedIsRefused", "obs-PV\nK1234", "x\nPV\nK 211250Z A\nB\n",
                std::nullopt},
        ObsCase{"KStationHoldingALineFeedIsRefused", "obs-K\nAB1", "x\nK\nAB 211256Z A\n",
                std::nullopt},
        ObsCase{"EmptyReply", "obs-KBIS1", "", std::nullopt},
        ObsCase{"OneByteReply", "obs-KBIS1", "\n", std::nullopt},
        ObsCase{"BinaryBytesAreHarmless", "obs-KBIS1",
                std::string("\0\xff\nKBIS 211256Z \0\xfe\n", 19),
                std::string("KBIS 211256Z \0\xfe ", 16)}),
    [](const auto& info) { return std::string(info.param.name); });

// The joining rule written out literally, position by position, as a reference for
// the one-pass version.
std::string JoinLinesLiterally(std::string text) {
  auto rtrim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  auto ltrim = [](std::string s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  };
  const size_t bound = 2 * text.size();
  for (size_t q = 1; q <= bound;) {
    if (q <= text.size() && text[q - 1] == '\n') {
      text = rtrim(text.substr(0, q - 1)) + FF + ltrim(text.substr(q));
      q += 2;
    } else {
      q += 1;
    }
  }
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

struct GfsCase {
  const char* name;
  std::string reply;
  std::optional<std::string> delivered;
};

void PrintTo(const GfsCase& c, std::ostream* os) { *os << c.name; }

class GuidanceExtraction : public ::testing::TestWithParam<GfsCase> {};

TEST_P(GuidanceExtraction, DeliversTheJoinedBlockOrNothing) {
  const GfsCase& c = GetParam();
  const std::optional<Delivery> d = ExtractDelivery("gfs-KBIS123", c.reply);
  if (!c.delivered) {
    EXPECT_FALSE(d.has_value()) << "delivered: " << (d ? d->text : "");
    return;
  }
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->kind, DeliveryKind::Guidance);
  EXPECT_EQ(d->text, *c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuidanceExtraction,
    ::testing::Values(
        GfsCase{"SpacesAroundLineFeedAndEndsRemoved",
                "x<PRE>\r\n KBIS   GFS MOS GUIDANCE  \n DT /AUG  21</PRE>",
                "KBIS   GFS MOS GUIDANCE" + FF + "DT /AUG  21"},
        GfsCase{"LowerCaseTagsAndTextAreUpperCased",
                "<html><body><pre>\r\n kbis   gfs mos guidance\n dt /aug  21\n</pre></body>",
                "KBIS   GFS MOS GUIDANCE" + FF + "DT /AUG  21" + FF},
        GfsCase{"FirstByteIsDroppedBeforeTheSearch", "<PRE>ab X</PRE>", std::nullopt},
        GfsCase{"NoOpeningTag", "x<html>no bulletin here</html>", std::nullopt},
        GfsCase{"NoClosingTag", "x<PRE>\r\nKBIS GFS MOS GUIDANCE\n", std::nullopt},
        GfsCase{"ClosingTagInsideTheDroppedCharacters", "x<PRE>a</PRE>", std::nullopt},
        GfsCase{"EmptyBlockIsDeliveredEmpty", "x<PRE>\r\n</PRE>", ""},
        GfsCase{"BlankBlockIsDeliveredEmpty", "x<PRE>\r\n   </PRE>", ""},
        GfsCase{"OnlyTheFirstBlockCounts", "x<PRE>\r\nONE</PRE><PRE>\r\nTWO</PRE>", "ONE"},
        GfsCase{"LineFeedRightAfterAJoinedOneSurvives", "x<PRE>abA\n\nB</PRE>",
                "A" + FF + "\nB"},
        GfsCase{"TrimmedSpacesWidenTheSkip", "x<PRE>abA  \nBC\nD</PRE>",
                "A" + FF + "BC\nD"},
        GfsCase{"LineAfterASkippedOneIsJoinedAgain", "x<PRE>abA\nB\nC</PRE>",
                "A" + FF + "B" + FF + "C"},
        GfsCase{"TabsAndCarriageReturnsStay", "x<PRE>abA\t\r\n\tB</PRE>",
                "A\t\r" + FF + "\tB"},
        GfsCase{"EmptyReply", "", std::nullopt},
        GfsCase{"PlainTextWithHeadingAndEndOfText",
                "\x01\n000 \nFOUS11 KWBC 211200\nMAVBIS\n KBIS   GFS MOS GUIDANCE  \n DT /AUG  21\n\n\x03\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "DT /AUG  21" + FF},
        GfsCase{"PlainTextHeadingInTheFirstByte", "KBIS GFS MOS GUIDANCE\n DT\n",
                "KBIS GFS MOS GUIDANCE" + FF + "DT" + FF},
        GfsCase{"PlainTextLowerCase", "x\n kbis   gfs mos guidance\n dt /aug  21\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "DT /AUG  21" + FF},
        GfsCase{"PlainTextCarriageReturnsAtLineEndsGo",
                "x\r\r\n KBIS   GFS MOS GUIDANCE \r\r\n DT\r/AUG\r\r\n\r\r\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "DT\r/AUG" + FF},
        GfsCase{"PlainTextLastLineWithoutLineFeed", "x\n KBIS   GFS MOS GUIDANCE\n OBV  N",
                "KBIS   GFS MOS GUIDANCE" + FF + "OBV  N"},
        GfsCase{"MultiStationBlankLinesBetween",
                "x\n KABR   GFS MOS GUIDANCE\n TMP 1\n\n KBIS   GFS MOS GUIDANCE\n TMP 2\n \n"
                " KFAR   GFS MOS GUIDANCE\n TMP 3\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "TMP 2" + FF},
        GfsCase{"MultiStationNextHeadingEndsTheBlock",
                "x\n KBIS   GFS MOS GUIDANCE\n TMP 2\n KFAR   GFS MOS GUIDANCE\n TMP 3\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "TMP 2" + FF},
        GfsCase{"MultiStationRecordSeparator",
                "x\n KBIS   GFS MOS GUIDANCE\n TMP 2\n\x1e KFAR   GFS MOS GUIDANCE\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "TMP 2" + FF},
        GfsCase{"ProductEndMarkEndsTheBlock", "x\n KBIS   GFS MOS GUIDANCE\n TMP 2\n$$\n",
                "KBIS   GFS MOS GUIDANCE" + FF + "TMP 2" + FF},
        GfsCase{"PlainTextOfAnotherStation", "x\n KFAR   GFS MOS GUIDANCE\n TMP 3\n", std::nullopt},
        GfsCase{"StationInsideALongerWord", "x\n XKBIS  GFS MOS GUIDANCE\n TMP\n", std::nullopt},
        GfsCase{"HeadingNotAtTheLineStart", "x\nSEE KBIS GFS MOS GUIDANCE\n TMP\n", std::nullopt},
        GfsCase{"ServiceHasMovedPage", shapes::MovedPage(), std::nullopt},
        GfsCase{"PrePageOfOtherStationsOnly",
                "x<PRE>\n KABR   GFS MOS GUIDANCE\n TMP 1\n\n KFAR   GFS MOS GUIDANCE\n</PRE>",
                std::nullopt},
        GfsCase{"PrePageWithOneHeadingIsTakenWhole", "x<PRE>\n KFAR   GFS MOS GUIDANCE\n TMP 3\n</PRE>",
                "KFAR   GFS MOS GUIDANCE" + FF + "TMP 3" + FF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GuidanceExtraction, OnePassJoinAgreesWithTheLiteralRule) {
  std::mt19937 gen(12345);
  const char alphabet[] = {'A', 'B', ' ', ' ', '\n', '\n', '\r', '\t'};
  for (int round = 0; round < 5000; ++round) {
    std::string bulletin;
    const int length = static_cast<int>(gen() % 40);
    for (int i = 0; i < length; ++i) bulletin += alphabet[gen() % sizeof alphabet];
    const std::optional<std::string> got = ExtractGuidance("x<PRE>xx" + bulletin + "</PRE>");
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(*got, JoinLinesLiterally(bulletin)) << "bulletin: [" << bulletin << "]";
  }
}

// Every shape of a service's reply delivers exactly the text that the classic shape of
// the same report or bulletin delivers.
TEST(ReplyShapes, EveryShapeDeliversWhatTheClassicShapeDelivers) {
  using namespace shapes;
  const std::string speci = "KFAR 211302Z 02008KT 1SM BR OVC004 01/00 A3030 RMK AO2";
  const std::string metar = "KFAR 211253Z 03005KT 7SM BKN014 OVC034 02/00 A3034 RMK AO2";
  const std::string egll = "EGLL 211250Z 24010KT 9999 FEW030 18/12 Q1015";
  const std::string kbis = FixtureBulletin("KBIS");
  struct Case {
    const char* shape;
    std::string tag;
    std::string classic;
    std::string reply;
  } cases[] = {
      {"raw K, type words, SPECI before METAR", "obs-KFAR1", StationFile(speci),
       AviationRaw({"SPECI " + speci, "METAR " + metar})},
      {"raw K, one METAR", "obs-KFAR1", StationFile(metar), AviationRaw({"METAR " + metar})},
      {"raw other station, several", "obs-EGLL1", QueryPage(egll),
       AviationRaw({"METAR " + egll, "METAR EGLL 211220Z 24008KT 9999 FEW030 17/12 Q1015"})},
      {"station file, other station", "obs-EGLL1", QueryPage(egll), StationFile(egll)},
      {"plain bulletin with heading", "gfs-KBIS1", BulletinPage(kbis), BulletinText(kbis, "MAVBIS")},
      {"transmitted bulletin", "gfs-KBIS1", BulletinPage(kbis),
       BulletinText(Transmitted(kbis), "MAVBIS")},
      {"multi-station file, middle", "gfs-KBIS1", BulletinPage(kbis),
       MultiStationFile({FixtureBulletin("KABR"), kbis, FixtureBulletin("KFAR")})},
      {"multi-station file, last", "gfs-KFAR1", BulletinPage(FixtureBulletin("KFAR")),
       MultiStationFile({FixtureBulletin("KABR"), kbis, FixtureBulletin("KFAR")})},
      {"multi-station PRE page", "gfs-KBIS1", BulletinPage(kbis),
       BulletinPage(FixtureBulletin("KABR") + "\n" + kbis + "\n" + FixtureBulletin("KFAR"))},
  };
  for (const Case& c : cases) {
    const std::optional<Delivery> classic = ExtractDelivery(c.tag, c.classic);
    const std::optional<Delivery> got = ExtractDelivery(c.tag, c.reply);
    ASSERT_TRUE(classic.has_value()) << c.shape;
    ASSERT_TRUE(got.has_value()) << c.shape;
    EXPECT_EQ(got->text, classic->text) << c.shape;
  }
}

TEST(SourceCursor, StartsWithTheLastThatDeliveredAndTriesEachOnce) {
  SourceCursor cursor;
  EXPECT_EQ(cursor.Begin(0), std::nullopt);
  EXPECT_EQ(cursor.Failed(), std::nullopt);

  // Three templates, the first two dead: the read walks to the third.
  EXPECT_EQ(cursor.Begin(3), 0u);
  EXPECT_EQ(cursor.Failed(), 1u);
  EXPECT_EQ(cursor.Failed(), 2u);
  cursor.Delivered();
  // The next read starts there; when it dies, the list wraps round once and stops.
  EXPECT_EQ(cursor.Begin(3), 2u);
  EXPECT_EQ(cursor.Failed(), 0u);
  EXPECT_EQ(cursor.Failed(), 1u);
  EXPECT_EQ(cursor.Failed(), std::nullopt);
  EXPECT_EQ(cursor.Preferred(), 2u);  // nothing delivered: the preference stays
  // A read that fails everywhere leaves the preference; a shorter list resets it.
  EXPECT_EQ(cursor.Begin(2), 0u);
  EXPECT_EQ(cursor.Failed(), 1u);
  cursor.Delivered();
  EXPECT_EQ(cursor.Begin(1), 0u);
  EXPECT_EQ(cursor.Failed(), std::nullopt);
}

TEST(GuidanceExtraction, OnlyAsciiLettersAreUpperCasedAtEveryPosition) {
  // Bytes around the letter ranges and above 127, at every offset of an eight-byte word.
  const std::string bytes = std::string("`az{@AZ[") + "\x80\xe1\xfa\xff" + "mosGfs";
  for (size_t shift = 0; shift < 8; ++shift) {
    const std::string block = std::string(shift, '.') + bytes + bytes;
    const std::optional<std::string> got = ExtractGuidance("x<pre>..." + block + "</pre>");
    ASSERT_TRUE(got.has_value());
    std::string want = "." + block;
    for (char& c : want) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    EXPECT_EQ(*got, want) << shift;
  }
}

TEST(ReadTags, KindIsTakenFromTheFirstThreeCharacters) {
  EXPECT_EQ(ReadTagKind("obs-KBIS4711"), DeliveryKind::Observation);
  EXPECT_EQ(ReadTagKind("gfs-KBIS0"), DeliveryKind::Guidance);
  EXPECT_EQ(ReadTagKind("obsXKBIS"), DeliveryKind::Observation);
  for (const char* other : {"tim-123", "Radar04711", "ob", "", "OBS-KBIS1"}) {
    EXPECT_FALSE(ReadTagKind(other).has_value()) << other;
    EXPECT_FALSE(ExtractDelivery(other, "x\nKBIS 211256Z 00000KT\n").has_value()) << other;
  }
}

TEST(ReadTags, PrefixStationAndANumberWithoutLeadingZeros) {
  RandomizeShared(43200.5f);
  const std::regex shape("obs-KBIS(0|[1-9][0-9]{0,3})");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string tag = MakeReadTag("obs-", "KBIS");
    ASSERT_TRUE(std::regex_match(tag, shape)) << tag;
    seen.insert(tag);
  }
  EXPECT_GT(seen.size(), 1500u);  // tags differ between reads
  EXPECT_TRUE(std::regex_match(MakeReadTag("tim-", ""), std::regex("tim-(0|[1-9][0-9]{0,3})")));
}

TEST(ReadTags, ReseedingRepeatsTheSequenceAndValuesStayBelowOne) {
  RandomizeShared(100.25f);
  std::vector<double> first;
  for (int i = 0; i < 100; ++i) first.push_back(SharedRandom());
  RandomizeShared(100.25f);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(SharedRandom(), first[static_cast<size_t>(i)]);
  RandomizeShared(101.25f);
  EXPECT_NE(SharedRandom(), first[0]);
  for (int i = 0; i < 100000; ++i) {
    const double r = SharedRandom();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(RequestUrls, KStationsUseTheFileServerOthersTheQueryServer) {
  const Endpoints e = ClassicEndpoints("http://127.0.0.1:8080");
  EXPECT_EQ(ObservationUrl(e, "KBIS"), "http://127.0.0.1:8080/data/METAR/KBIS.1.txt");
  EXPECT_EQ(ObservationUrl(e, "EGLL"), "http://127.0.0.1:8080/cgi-bin/mgetmetar.pl?cccc=EGLL");
  EXPECT_EQ(ObservationUrl(e, ""), "http://127.0.0.1:8080/cgi-bin/mgetmetar.pl?cccc=");
  EXPECT_EQ(GuidanceUrl(e, "KBIS"), "http://127.0.0.1:8080/cgi-bin/mos/getmav.pl?sta=KBIS");
}

TEST(RequestUrls, AHostileIdentifierCannotLeaveItsPlace) {
  const Endpoints e = ClassicEndpoints("http://127.0.0.1:8080");
  EXPECT_EQ(ObservationUrl(e, "K/../../etc/passwd"),
            "http://127.0.0.1:8080/data/METAR/K%2F..%2F..%2Fetc%2Fpasswd.1.txt");
  EXPECT_EQ(ObservationUrl(e, "EG&x=1#f"),
            "http://127.0.0.1:8080/cgi-bin/mgetmetar.pl?cccc=EG%26x%3D1%23f");
  EXPECT_EQ(GuidanceUrl(e, "K@evil.example"),
            "http://127.0.0.1:8080/cgi-bin/mos/getmav.pl?sta=K%40evil.example");
}

TEST(RequestUrls, ListsGiveOneUrlPerTemplateInOrder) {
  Endpoints e = ClassicEndpoints("http://a");
  e.obsFile = "http://a/{id}.txt http://b/m?ids={ID}";
  e.obsQuery = "";
  e.guidance = "http://a/g?s={id} http://c/r?pil=MAV{ID3}&m={ID}";
  EXPECT_EQ(ObservationUrls(e, "KBIS"),
            (std::vector<std::string>{"http://a/KBIS.txt", "http://b/m?ids=KBIS"}));
  EXPECT_EQ(ObservationUrl(e, "KBIS"), "http://a/KBIS.txt");
  EXPECT_TRUE(ObservationUrls(e, "EGLL").empty());
  EXPECT_EQ(ObservationUrl(e, "EGLL"), "");
  EXPECT_EQ(GuidanceUrls(e, "KBIS"),
            (std::vector<std::string>{"http://a/g?s=KBIS", "http://c/r?pil=MAVBIS&m=KBIS"}));
}

TEST(RequestUrls, DefaultsServeBothObservationKindsFromTheStationFiles) {
  const Endpoints e = DefaultEndpoints();
  EXPECT_EQ(ObservationUrl(e, "KBIS"),
            "https://tgftp.nws.noaa.gov/data/observations/metar/stations/KBIS.TXT");
  EXPECT_EQ(ObservationUrl(e, "EGLL"),
            "https://tgftp.nws.noaa.gov/data/observations/metar/stations/EGLL.TXT");
  EXPECT_EQ(GuidanceUrl(e, "KBIS"), "https://www.nws.noaa.gov/cgi-bin/mos/getmav.pl?sta=KBIS");
}

}  // namespace
