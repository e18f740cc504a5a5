#include "forecast/mos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string kSep = "\xFF";  // the downloader's line separator

// The bulletin block as the downloader hands it on: upper case, each line break
// replaced by the separator with the blanks around it removed, trimmed.
std::string Joined(std::string block) {
  for (char& c : block) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = block.find('\n', start);
    std::string line =
        block.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    line = first == std::string::npos ? "" : line.substr(first, last - first + 1);
    out += line;
    if (lf == std::string::npos) break;
    out += kSep;
    start = lf + 1;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\xFF')) out.pop_back();
  return out;
}

std::string Fixture(const char* name) {
  std::ifstream in(std::string(SKY_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kHeader = "KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC";

struct MosCase {
  const char* what;
  std::string text;
  std::string high;
  std::string low;
};

TEST(MosGuidance, HighAndLowFromBulletins) {
  const std::string blanks60(60, ' ');
  const MosCase cases[] = {
      {"12 UTC bulletin, row N/X, 57 then 85, blank columns first",
       Joined(Fixture("mav-kbis-12z.txt")), "85", "57"},
      {"00 UTC bulletin, row X/N, 85 then 57", Joined(Fixture("mav-kbis-00z.txt")), "85", "57"},
      {"equal first values", kHeader + kSep + "N/X                    60          60    71", "60",
       "60"},
      {"negative value keeps its sign, no blank", kHeader + kSep + "N/X  -5  7", "7", "-5"},
      {"three-digit values", kHeader + kSep + "X/N 101 78", "101", "78"},
      {"no max/min row", kHeader + kSep + "TMP  80 82 77" + kSep + "DPT  52 51 52", "Missing",
       "Missing"},
      {"label without its blank does not count", kHeader + kSep + "N/X57 85 60", "Missing",
       "Missing"},
      // A row shorter than 21 columns runs on into the separator and the next line:
      // "\xFFTM" is not three blanks, so it is the second value (it reads as 0).
      {"short row reads past its end", kHeader + kSep + "N/X  57" + kSep + "TMP  80 82", "57",
       "0"},
      // Only when the 21 columns hold no second value does the search go on to the next
      // label, keeping the first value.
      {"first value carried to the next row label",
       kHeader + kSep + "N/X  57" + blanks60 + kSep + "X/N  85 60", "85", "57"},
      {"header only", kHeader, "Missing", "Missing"},
  };
  for (const MosCase& c : cases) {
    MosGuidance mos;
    MOS_Load(mos, c.text);
    EXPECT_EQ(mos.MosAvailable, -1) << c.what;
    EXPECT_EQ(MOS_High(mos), c.high) << c.what;
    EXPECT_EQ(MOS_Low(mos), c.low) << c.what;
  }
}

TEST(MosGuidance, TextWithoutTheHeaderIsRefused) {
  const std::string refused[] = {
      "<HTML><BODY>NO DATA</BODY></HTML>",
      "",
      "KBIS",
      "KBIS  GFS MOS GUIDANCE" + kSep + "N/X  57 85",   // header one column off
      "KBIS   GFSX MOS GUIDANCE" + kSep + "N/X  57 85",  // the extended product
      "kbis   gfs mos guidance" + kSep + "n/x  57 85",   // the downloader upper-cases first
  };
  for (const std::string& text : refused) {
    MosGuidance mos;
    MOS_Load(mos, text);
    EXPECT_EQ(mos.MosAvailable, 0) << text;
    EXPECT_EQ(mos.MosText, "") << text;
    EXPECT_EQ(MOS_High(mos), "Missing") << text;
    EXPECT_EQ(MOS_Low(mos), "Missing") << text;
  }
}

TEST(MosGuidance, LoadResetAndReplace) {
  MosGuidance mos;
  EXPECT_EQ(MOS_High(mos), "Missing");  // nothing loaded yet

  const std::string bulletin = Joined(Fixture("mav-kbis-12z.txt"));
  MOS_Load(mos, bulletin);
  EXPECT_EQ(mos.MosText, bulletin);
  EXPECT_EQ(MOS_High(mos), "85");

  MOS_Reset(mos);
  EXPECT_EQ(mos.MosAvailable, 0);
  EXPECT_EQ(mos.MosText, "");
  EXPECT_EQ(MOS_High(mos), "Missing");
  EXPECT_EQ(MOS_Low(mos), "Missing");

  MOS_Load(mos, bulletin);
  MOS_Load(mos, "ERROR 404");  // a page without the header clears the stored bulletin
  EXPECT_EQ(mos.MosAvailable, 0);
  EXPECT_EQ(MOS_Low(mos), "Missing");
}

TEST(MosGuidance, AnyBytesAreSafe) {
  // Labels at the very end of the text, bytes of every value, a long text.
  std::string text = kHeader + kSep;
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  text += "N/X ";
  MosGuidance mos;
  MOS_Load(mos, text);
  EXPECT_EQ(MOS_High(mos), "0");  // the columns past the end are empty, not three blanks
  MOS_Load(mos, kHeader + std::string(40000, 'X') + "X/N  12 34");
  EXPECT_EQ(MOS_High(mos), "34");
  EXPECT_EQ(MOS_Low(mos), "12");
}

}  // namespace
