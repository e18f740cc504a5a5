// What a completed read found, in the words the status lists use.
#include "net/read_findings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(SKY_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReadFindings, TextRepliesAreJudgedAsTheDownloaderExtractsThem) {
  const std::string page = "<html><pre>\n" + Fixture("mav-kbis-12z.txt") + "</pre></html>";
  const struct {
    const char* name;
    const char* tag;
    std::string reply;
    bool ok;
    std::string words;
  } cases[] = {
      {"station file", "obs-KBIS12", "2005/08/21 12:56\nKBIS 211256Z 00000KT 10SM CLR 14/11 A3004\n", true,
       "KBIS 211256Z 00000KT 10SM CLR 14/11 A3004"},
      {"page without the report", "obs-KBIS12", "<html>moved</html>", false,
       "18 bytes without a report of KBIS"},
      {"bulletin page", "gfs-KBIS7", page, true, "bulletin for KBIS"},
      {"error page for guidance", "gfs-KBIS7", "<html><pre>\nNo data</pre></html>", false,
       "32 bytes without a MAV bulletin for KBIS"},
      {"a tag of another kind", "Radar01234", "x", false, "not an observation or guidance read"},
  };
  for (const auto& c : cases) {
    const ReadFinding f = TextReadFinding(c.tag, c.reply);
    EXPECT_EQ(f.ok, c.ok) << c.name;
    EXPECT_EQ(f.words, c.words) << c.name;
  }
}

TEST(ReadFindings, DaytimeAndPicture) {
  ReadFinding f = DaytimeFinding("\n53602 05-08-21 12:56:23 50 0 0 123.4 UTC(NIST) *\n");
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.words, "2005-08-21 12:56:23 UTC");
  f = DaytimeFinding("\nnot a time server\n");
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.words, "19 bytes that are not a daytime line");
  // A server that flags its own time as unreliable is named as such, not as garbage.
  f = DaytimeFinding("\n53602 05-08-21 12:56:23 50 0 2 123.4 UTC(NIST) *\n");
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.words, "not healthy (2)");
  EXPECT_EQ(PictureFinding(600, 550).words, "picture 600\xC3\x97" "550");
}

}  // namespace
