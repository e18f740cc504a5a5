// OpenLink through the desktop's URL handlers: what is handed over, and the
// "ERROR" box when the desktop does not take the link.
#include "app/qt/open_link.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "tests/app/qt/modal_answer.h"

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

namespace {

class OpenLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"http", "https", "file"}) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
  }
  void TearDown() override {
    for (const char* scheme : {"http", "https", "file", "ftp"}) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }
  UrlCatcher catcher;
};

TEST_F(OpenLinkTest, HandsTaggedWebLinksAndUntaggedFilesToTheDesktop) {
  const struct {
    const char* link;
    const char* handed;
  } cases[] = {
      {"http://www.example.com/support.php", "http://www.example.com/support.php?sktk"},
      {"HTTP://www.example.com/index.php", "http://www.example.com/index.php?sktk"},
      {"https://www.example.com/a.php?x=1", "https://www.example.com/a.php?x=1"},
      {"file:///opt/sky/help-skytickerlt.html", "file:///opt/sky/help-skytickerlt.html"},
  };
  AnswerBoxes answer;
  for (const auto& c : cases) {
    catcher.urls.clear();
    EXPECT_TRUE(OpenLink(c.link)) << c.link;
    ASSERT_EQ(catcher.urls.size(), 1) << c.link;
    EXPECT_EQ(catcher.urls[0], QUrl(QString::fromLatin1(c.handed))) << c.link;
  }
  EXPECT_TRUE(answer.seen.empty());
}

TEST_F(OpenLinkTest, FileLinksAreLocalPaths) {
  // Blanks, "#" and "?" in a folder name belong to the path, not to the URL syntax.
  AnswerBoxes answer;
  ASSERT_TRUE(OpenLink("file:///home/me/My #1 Apps?/help-skytickerlt.html"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_TRUE(catcher.urls[0].isLocalFile());
  EXPECT_EQ(catcher.urls[0].toLocalFile(), "/home/me/My #1 Apps?/help-skytickerlt.html");
  EXPECT_TRUE(answer.seen.empty());
}

TEST_F(OpenLinkTest, FailureShowsErrorWithTheTaggedLink) {
  // A handler the desktop cannot call makes openUrl fail.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "noSuchMethod");
  QWidget owner;
  AnswerBoxes answer;
  EXPECT_FALSE(OpenLink("http://www.example.com/support.php", &owner));
  ASSERT_EQ(answer.seen.size(), 1u);
  const SeenBox& box = answer.seen[0];
  EXPECT_EQ(box.title, "ERROR");
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.parent, &owner);
  EXPECT_EQ(box.text,
            "Your operating system will not allow this function.\r\n"
            "You will have to go to:\r\n"
            "   http://www.example.com/support.php?sktk\r\n"
            "To access your request.");
}

TEST_F(OpenLinkTest, OtherSchemesAreRefusedWithTheErrorBox) {
  // Even with a handler ready for it, a scheme other than web or file is not opened.
  QDesktopServices::setUrlHandler(QStringLiteral("ftp"), &catcher, "open");
  for (const char* link : {"ftp://example.com/x", "javascript://x", "not a link", ""}) {
    AnswerBoxes answer;
    EXPECT_FALSE(OpenLink(link)) << link;
    ASSERT_EQ(answer.seen.size(), 1u) << link;
    EXPECT_EQ(answer.seen[0].title, "ERROR");
    EXPECT_TRUE(answer.seen[0].text.contains(QStringLiteral("   ") + QString::fromLatin1(link) +
                                             QStringLiteral("\r\n")))
        << link;
  }
  EXPECT_TRUE(catcher.urls.isEmpty());
}

}  // namespace

#include "links_qt_test.moc"
