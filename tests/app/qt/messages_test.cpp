// Every message box of the program: title, text, icon, and a single OK button.
#include "app/qt/messages.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/app/qt/modal_answer.h"

namespace {

struct BoxCase {
  const char* name;
  std::function<void(QWidget*)> show;
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

TEST(Messages, EachBoxHasItsOwnTitleTextAndIcon) {
  const BoxCase cases[] = {
      {"previous instance", ShowPreviousInstanceMessage, "Previous Instance",
       "Sky Ticker LT is already running.", QMessageBox::Information},
      {"timeserver", ShowTimeserverMessage, "Timeserver",
       "A request has been set to an Internet timeserver.\r\n"
       "Please allow 10-15 seconds to synchronize.",
       QMessageBox::Information},
      {"observation", ShowObservationMessage, "METAR Observation",
       "This is the raw METAR observation for the station.\r\n"
       "Typically, the observation is updated once per hour,\r\n"
       "unless significant weather is occurring.",
       QMessageBox::Information},
      {"donate", ShowDonateMessage, "Donate",
       "Keep SkyTicker free, donate and support further development.\r\n"
       "Follow the Donate link on the following web page...",
       QMessageBox::Information},
  };
  QWidget owner;
  for (const BoxCase& c : cases) {
    AnswerBoxes answer;
    c.show(&owner);
    ASSERT_EQ(answer.seen.size(), 1u) << c.name;
    const SeenBox& box = answer.seen[0];
    EXPECT_EQ(box.title, c.title) << c.name;
    EXPECT_EQ(box.text, c.text) << c.name;
    EXPECT_EQ(box.icon, c.icon) << c.name;
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.name;
    EXPECT_EQ(box.parent, &owner) << c.name;
  }
}

TEST(Messages, NoTrayMessageSaysWhyTheWindowStays) {
  AnswerBoxes answer;
  ShowNoTrayMessage();
  ASSERT_EQ(answer.seen.size(), 1u);
  EXPECT_EQ(answer.seen[0].title, "System Tray");
  EXPECT_TRUE(answer.seen[0].text.contains("system tray"));
  EXPECT_TRUE(answer.seen[0].text.contains("Exit"));
  EXPECT_EQ(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

}  // namespace
