// Link tagging, the links of the menus and the text of the "ERROR" box.
#include "app/links.h"

#include <gtest/gtest.h>

namespace {

struct TagCase {
  const char* link;
  const char* expected;
};

TEST(TagLink, AppendsTagOnlyToWebLinksWithoutQuery) {
  const TagCase cases[] = {
      {"http://www.example.com/support.php", "http://www.example.com/support.php?sktk"},
      {"https://www.example.com/", "https://www.example.com/?sktk"},
      // the scheme is compared without regard to case
      {"HTTP://WWW.EXAMPLE.COM/", "HTTP://WWW.EXAMPLE.COM/?sktk"},
      {"HtTpS://example.com", "HtTpS://example.com?sktk"},
      // any "?" anywhere keeps the link as it is, even an empty query or one in a fragment
      {"http://example.com/page.php?a=1", "http://example.com/page.php?a=1"},
      {"http://example.com/?", "http://example.com/?"},
      {"http://example.com/#top?x", "http://example.com/#top?x"},
      {"http://example.com/?sktk", "http://example.com/?sktk"},
      // local files and other schemes are never tagged
      {"file:///opt/skyticker/help-skytickerlt.html", "file:///opt/skyticker/help-skytickerlt.html"},
      {"FILE:///opt/help.html", "FILE:///opt/help.html"},
      {"ftp://example.com/", "ftp://example.com/"},
      // only the first four characters count: no "://" needed, and "htt" is too short
      {"httpfoo", "httpfoo?sktk"},
      {"htt", "htt"},
      {"", ""},
      {" http://example.com/", " http://example.com/"},
  };
  for (const TagCase& c : cases) EXPECT_EQ(TagLink(c.link), c.expected) << c.link;
}

TEST(TagLink, TaggingTwiceAddsNothing) {
  const std::string once = TagLink("http://example.com/");
  EXPECT_EQ(TagLink(once), once);
}

TEST(IsOpenableLink, OnlyWebPagesAndLocalFiles) {
  const struct {
    const char* link;
    bool openable;
  } cases[] = {
      {"http://example.com/?sktk", true},
      {"HTTPS://example.com/", true},
      {"file:///home/user/help-skytickerlt.html", true},
      {"File:///x", true},
      {"ftp://example.com/", false},
      {"javascript://alert(1)", false},
      {"mailto:someone@example.com", false},
      {"smb://host/share", false},
      {"httpx://example.com/", false},
      {"http:/example.com", false},
      {"://example.com", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.link), c.openable) << c.link;
}

TEST(OpenLinkErrorText, NamesTheLinkBetweenTheFixedLines) {
  EXPECT_EQ(OpenLinkErrorText("http://www.example.com/support.php?sktk"),
            "Your operating system will not allow this function.\r\n"
            "You will have to go to:\r\n"
            "   http://www.example.com/support.php?sktk\r\n"
            "To access your request.");
}

TEST(HelpLink, JoinsProgramFolderAndHelpFile) {
  EXPECT_EQ(HelpLink("/opt/skyticker"), "file:///opt/skyticker/help-skytickerlt.html");
  EXPECT_EQ(HelpLink("/home/me/My Programs/sky"),
            "file:///home/me/My Programs/sky/help-skytickerlt.html");
  // The root folder comes with its separator: no second one, which would make the
  // path read as a network share.
  EXPECT_EQ(HelpLink("/"), "file:///help-skytickerlt.html");
  // The help link is a local file: never tagged.
  EXPECT_EQ(TagLink(HelpLink("/opt/skyticker")), HelpLink("/opt/skyticker"));
}

TEST(MakerLinks, FixedPathsOnTheMakersServer) {
  const std::string maker = "http://www.example.com";
  EXPECT_EQ(SupportLink(maker), "http://www.example.com/support.php");
  EXPECT_EQ(ProductLink(maker), "http://www.example.com/software_skytickerlt.php");
  EXPECT_EQ(HomeLink(maker), "http://www.example.com/index.php");
  EXPECT_EQ(RootLink(maker), "http://www.example.com/");
  EXPECT_EQ(TagLink(RootLink(maker)), "http://www.example.com/?sktk");
}

}  // namespace
