/*
 * Drives the station chooser dialog through synthetic mouse, wheel and key events and checks its
 * widgets against the core functions it wraps. Each test gets a fresh temporary folder holding
 * copies of the station data files, a link to the base map and a one-line settings file, and
 * passes that folder's path to frmLocate. Map helpers take either map units, stretched to the
 * box's 304 pixel rows for 300 units, or raw box pixels. Expected lists come from MapSearch,
 * StationSearch and SelectStation, so the tests check that the dialog shows what the core returns
 * rather than fixed station lists. A Settings object passed in by reference should change only
 * when a station is accepted.
 */
#include "stations/qt/frmlocate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "config/settings.h"
#include "stations/station_search.h"
#include "stations/stations.h"

namespace {

// The entry text is the identifier, " - ", then the name; after a selection, StationName holds
// only the part after the separator.
const QString kBismarck = "KBIS - Bismarck Municipal Airport, ND, United States";

// A press on the map box at map coordinates (x, y): the box's 304 pixel rows carry
// 300 map units.
void PressMap(QWidget* map, double x, double y, Qt::MouseButton button = Qt::LeftButton) {
  // Only y is scaled, because columns and map units match one to one. For example, map y 83.5
  // lands on pixel row 83.5 × 304 / 300 ≈ 84.61.
  const QPointF pixel(x, y * 304.0 / 300.0);
  QMouseEvent press(QEvent::MouseButtonPress, pixel, map->mapToGlobal(pixel), button, button,
                    Qt::NoModifier);
  // sendEvent delivers the event synchronously, so the dialog has already searched and filled its
  // list when this returns.
  QApplication::sendEvent(map, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, pixel, map->mapToGlobal(pixel), button,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(map, &release);
}

// A press and release (a click) at a pixel of the map box.
void ClickPixel(QWidget* map, QPointF pixel) {
  // Unlike PressMap, the point is not converted, so zoomed-view tests can aim at exact box pixels.
  QMouseEvent press(QEvent::MouseButtonPress, pixel, map->mapToGlobal(pixel), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(map, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, pixel, map->mapToGlobal(pixel), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(map, &release);
}

// Turns of the mouse wheel over a pixel of the map box; positive turns away (zoom in).
void Wheel(QWidget* map, QPointF pixel, int notches) {
  // Each notch is an angle delta of 120, and positive y means zoom in. The zoom tests show each
  // notch doubles the zoom: 3 notches give 8, and 5 in then 1 out give 16.
  QWheelEvent wheel(pixel, map->mapToGlobal(pixel), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(map, &wheel);
}

// The list a press at map units (x, y) gives, as the core searches it.
QStringList SearchAround(double x, double y, const std::string& folder) {
  // Calls the core directly, so the result is the list a click over those map units should produce
  // in the dialog.
  QStringList out;
  for (const std::string& e : MapSearch(x, y, folder).entries) out.append(QString::fromStdString(e));
  return out;
}

// Returns the row texts in display order, so comparisons also catch reordering or sorting.
QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
  return out;
}

void ClickEntry(QListWidget* list, const QString& text, bool twice = false) {
  // An exact, single match is required; ASSERT_EQ in a void helper returns early on failure, and
  // the click is then skipped.
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  // Scrolling first keeps the item's rectangle inside the viewport, so the click lands on the row
  // and not outside it.
  list->scrollToItem(found.front());
  const QPoint at = list->visualItemRect(found.front()).center();
  if (twice) {
    // A plain click selects the row first, then the double-click runs on the row that is already
    // selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  } else {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  }
}

// Holds the temporary folder, its path as a std::string for frmLocate, and a Settings value
// pointing at London Heathrow that each test starts from.
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"repstn.dat", "mos-out.stn", "radar-out.stn"}) {
      // Copies come from the data folder under SKY_SOURCE_DIR. A failed copy stops SetUp and names
      // the file.
      ASSERT_TRUE(QFile::copy(QString(SKY_SOURCE_DIR "/data/") + name, dir.filePath(name))) << name;
    }
    // Linked, not copied: the base map is read once per file, not once per folder.
    ASSERT_TRUE(QFile::link(SKY_SOURCE_DIR "/data/basemap.dat", dir.filePath("basemap.dat")));
    // Having this file present keeps Cancel enabled (see CancelIsDisabledWithoutASettingsFile).
    // Its exact bytes are checked later to prove the dialog writes nothing.
    WriteSettingsFile();
    folder = dir.path().toStdString();

    settings.StationId = "EGLL";
    // These identifiers are set so that a test can see the MOS and radar lookups replaced them
    // after a selection.
    settings.MosStationId = "++++";
    settings.RadarSiteId = "++++";
    settings.StationName = "London / Heathrow Airport, United Kingdom";
    settings.Latitude = 51.48;
    settings.Longitude = -0.45;
  }

  void WriteSettingsFile() {
    QFile file(dir.filePath(kSettingsFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"EGLL\"\r\n");
  }

  template <typename T>
  static T* Child(QWidget& window, const char* name) {
    // EXPECT rather than ASSERT: a missing child is reported with its object name, and findChild's
    // result is still returned.
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  QTemporaryDir dir;
  std::string folder;
  Settings settings;
};

TEST_F(ChooserTest, Layout) {
  frmLocate chooser(settings, nullptr, folder);
  EXPECT_EQ(chooser.windowTitle(), "Choose Location");
  // The window, map box and list geometry are checked in absolute pixels, so any layout change has
  // to keep these numbers.
  EXPECT_EQ(chooser.size(), QSize(521, 538));

  auto* inst = Child<QLabel>(chooser, "lblInst1");
  EXPECT_EQ(inst->text(), "Click below on the location of interest:");
  EXPECT_DOUBLE_EQ(inst->font().pointSizeF(), 13.5);
  EXPECT_LT(inst->geometry().bottom(), 40);

  auto* map = Child<QLabel>(chooser, "picMap");
  // The map box starts at y 40 and is 304 rows tall, which is where the 304/300 row scale in the
  // press helpers comes from.
  EXPECT_EQ(map->geometry(), QRect(8, 40, 500, 304));
  // The map fills the box, drawn to the press arithmetic over all its 304 rows.
  EXPECT_EQ(map->pixmap().deviceIndependentSize(), QSizeF(500, 304));
  EXPECT_EQ(map->pixmap().toImage().pixelColor(250, 151), QColor(173, 216, 230));  // 0N 0E: sea

  auto* next = Child<QLabel>(chooser, "lblNextStep");
  EXPECT_EQ(next->text(),
            "Once you click on an area above, select the nearest location from the list below:");
  EXPECT_TRUE(next->font().bold());
  // The label has to fit in the 24-row gap between the map's bottom (40 + 304 = 344) and the
  // list's top at 368.
  EXPECT_GE(next->geometry().top(), 344);
  EXPECT_LE(next->geometry().bottom(), 368);

  auto* list = Child<QListWidget>(chooser, "lstNames");
  EXPECT_EQ(list->geometry(), QRect(8, 368, 505, 121));
  // Unsorted, so the list keeps the order the search returned.
  EXPECT_FALSE(list->isSortingEnabled());
  EXPECT_EQ(list->count(), 0);

  auto* cancel = Child<QPushButton>(chooser, "cmdExit");
  auto* select = Child<QPushButton>(chooser, "cmdSelect");
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(select->text(), "Select");
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_FALSE(select->isEnabled());
  // Bottom left and bottom right, below the list, inside the window.
  EXPECT_GT(cancel->geometry().top(), list->geometry().bottom());
  EXPECT_EQ(cancel->geometry().top(), select->geometry().top());
  EXPECT_LT(cancel->geometry().right(), select->geometry().left());
  EXPECT_LE(select->geometry().right(), 521);
  EXPECT_LE(select->geometry().bottom(), 538);
}

TEST_F(ChooserTest, CancelIsDisabledWithoutASettingsFile) {
  // The same dialog is built once with the settings file and once after deleting it. Each pass
  // rewrites or removes the file before construction.
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    if (present) {
      WriteSettingsFile();
    } else {
      ASSERT_TRUE(QFile::remove(dir.filePath(kSettingsFileName)));
    }
    frmLocate chooser(settings, nullptr, folder);
    EXPECT_EQ(Child<QPushButton>(chooser, "cmdExit")->isEnabled(), present);
    // Escape cancels only where Cancel could.
    chooser.show();
    // The key goes to the list, so the dialog has to handle Escape even when the list has focus.
    QTest::keyClick(Child<QListWidget>(chooser, "lstNames"), Qt::Key_Escape);
    // With a settings file, Escape closes the dialog; without one, the dialog stays open.
    EXPECT_EQ(chooser.isVisible(), !present);
  }
}

TEST_F(ChooserTest, PressNearBismarckListsTheStationsAroundIt) {
  frmLocate chooser(settings, nullptr, folder);
  auto* list = Child<QListWidget>(chooser, "lstNames");
  PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);

  const QStringList shown = Entries(list);
  EXPECT_TRUE(shown.contains(kBismarck));
  EXPECT_GE(shown.size(), 15);
  // The core's search, in file order, unsorted.
  QStringList expected;
  // The same map units as the press, searched by the core; the list has to match it entry for
  // entry.
  for (const std::string& e : MapSearch(109, 83.5, folder).entries) {
    expected.append(QString::fromStdString(e));
  }
  EXPECT_EQ(shown, expected);
  // A search alone selects nothing, so Select stays disabled until an entry is clicked.
  EXPECT_FALSE(Child<QPushButton>(chooser, "cmdSelect")->isEnabled());
}

// A user aiming for a city presses its dot on the map: the list holds that city's
// airports, not those across a lake or a border.
TEST_F(ChooserTest, PressOnACityDotListsThatCity) {
  frmLocate chooser(settings, nullptr, folder);
  auto* map = Child<QLabel>(chooser, "picMap");
  // The rendered picture is read back to find each city's dot, so the press hits what the user
  // would actually see.
  const QImage picture = map->pixmap().toImage();
  const QColor dot(176, 0, 0);
  struct City {
    const char* name;
    double lat, lon;
    QStringList airports;
    const char* notAcross;  // stations of a place across a lake or border: none listed
  };
  const City cities[] = {
      {"Chicago", 41.88, -87.63,
       {"KMDW - Chicago Midway Airport, IL, United States", "KORD - Chicago O'Hare International, IL, United States"},
       ", WI, United States"},
      {"Toronto", 43.65, -79.38, {"CYYZ - Toronto Pearson Int'L. Ont., Canada"}, nullptr},
      {"Sydney", -33.87, 151.21, {"YSSY - Sydney Airport, Australia"}, nullptr},
  };
  for (const City& c : cities) {
    SCOPED_TRACE(c.name);
    // The dot's reddest pixel near where the city lies.
    const int cx = static_cast<int>(250.5 + c.lon * 1.4), cy = static_cast<int>(149.5 - c.lat * 1.4);
    QPoint best(-1, -1);
    int bestScore = -1;
    for (int y = cy - 3; y <= cy + 3; ++y) {
      for (int x = cx - 3; x <= cx + 3; ++x) {
        const QColor p = picture.pixelColor(x, y);
        // This score favours strong red with little green or blue; the dot colour (176, 0, 0)
        // scores 176.
        const int score = p.red() - p.green() - p.blue();
        if (score > bestScore) bestScore = score, best = QPoint(x, y);
      }
    }
    // The best score must be over half the dot's red, here 88, or the area holds no dot.
    ASSERT_GT(bestScore, dot.red() / 2) << "no city dot near (" << cx << ", " << cy << ")";
    // The press lands on the dot's pixel of the box (PressMap takes map coordinates).
    PressMap(map, best.x(), best.y() * 300.0 / 304.0);
    const QStringList shown = Entries(Child<QListWidget>(chooser, "lstNames"));
    for (const QString& airport : c.airports) EXPECT_TRUE(shown.contains(airport)) << airport.toStdString();
    for (const QString& entry : shown) {
      // Toronto and Sydney have no exclusion suffix. For Chicago, no listed entry may end in the
      // Wisconsin suffix.
      if (c.notAcross) {
        EXPECT_FALSE(entry.endsWith(c.notAcross)) << entry.toStdString();
      }
    }
  }
}

TEST_F(ChooserTest, AnyButtonSearchesAndANewPressClearsTheChoice) {
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* map = Child<QWidget>(chooser, "picMap");
  auto* list = Child<QListWidget>(chooser, "lstNames");
  auto* select = Child<QPushButton>(chooser, "cmdSelect");

  // A right button press searches just like a left one.
  PressMap(map, 109, 83.5, Qt::RightButton);
  ASSERT_TRUE(Entries(list).contains(kBismarck));
  ClickEntry(list, kBismarck);
  EXPECT_TRUE(select->isEnabled());

  // Near latitude 0, longitude 0: somewhere else entirely.
  PressMap(map, 250, 149);
  EXPECT_FALSE(select->isEnabled());
  EXPECT_FALSE(Entries(list).contains(kBismarck));
  EXPECT_GE(list->count(), 15);
  // The new search clears the list, so the earlier selection and Select's enabled state go with
  // it.
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(ChooserTest, SelectSetsTheSixSettingsForTheNewStation) {
  Settings expected = settings;
  expected.StationId = "KBIS";
  // Both lookups run on a copy whose StationId is already KBIS, which gives the values the dialog
  // must reach on its own.
  expected.MosStationId = FindMosStation(expected, folder);
  expected.RadarSiteId = FindRadarSite(expected, folder);

  for (bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick);
    // A fresh copy for each pass, so the double-click pass doesn't start from the first pass's
    // result.
    Settings chosen = settings;
    frmLocate chooser(chosen, nullptr, folder);
    chooser.show();
    auto* list = Child<QListWidget>(chooser, "lstNames");
    PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);
    if (doubleClick) {
      ClickEntry(list, kBismarck, true);
    } else {
      ClickEntry(list, kBismarck);
      QTest::mouseClick(Child<QPushButton>(chooser, "cmdSelect"), Qt::LeftButton);
    }
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chosen.StationId, "KBIS");
    EXPECT_EQ(chosen.StationName, "Bismarck Municipal Airport, ND, United States");
    // The lookups ran on the new identifier, not the old one.
    EXPECT_EQ(chosen.MosStationId, "KBIS");
    EXPECT_EQ(chosen.MosStationId, expected.MosStationId);
    EXPECT_EQ(chosen.RadarSiteId, expected.RadarSiteId);
    EXPECT_NE(chosen.RadarSiteId, "++++");
    EXPECT_DOUBLE_EQ(chosen.Latitude, 46.78);
    EXPECT_DOUBLE_EQ(chosen.Longitude, -100.75);
    // Nothing else moves, and nothing is written.
    EXPECT_EQ(chosen.UnitSystem, settings.UnitSystem);
    EXPECT_EQ(chosen.TrayOnOpen, settings.TrayOnOpen);
  }
  QFile file(dir.filePath(kSettingsFileName));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file still holds only the bytes SetUp wrote: selecting updates the in-memory Settings and
  // never saves it.
  EXPECT_EQ(file.readAll(), "\"EGLL\"\r\n");
}

TEST_F(ChooserTest, CancelChangesNothing) {
  // The serialized text of the in-memory settings, used as a snapshot to show that no field
  // changed after Cancel.
  const std::string before = SettingsFileText(settings);
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* list = Child<QListWidget>(chooser, "lstNames");
  PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);
  ClickEntry(list, kBismarck);
  QTest::mouseClick(Child<QPushButton>(chooser, "cmdExit"), Qt::LeftButton);
  EXPECT_EQ(chooser.result(), QDialog::Rejected);
  EXPECT_EQ(SettingsFileText(settings), before);
}

TEST_F(ChooserTest, MissingOrUnreadableStationListIsShownNotFatal) {
  struct Case {
    const char* what;
    std::function<void(const QTemporaryDir&)> damage;
    const char* message;
  };
  // The station file is either removed or replaced by a folder with the same name. In both cases
  // the label has to name the file.
  const Case cases[] = {
      {"missing", [](const QTemporaryDir& d) { QFile::remove(d.filePath("repstn.dat")); },
       "repstn.dat"},
      {"a folder",
       [](const QTemporaryDir& d) {
         QFile::remove(d.filePath("repstn.dat"));
         QDir(d.path()).mkdir("repstn.dat");
       },
       "repstn.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir broken;
    for (const char* name : {"repstn.dat", "mos-out.stn", "radar-out.stn"}) {
      // Unchecked copies into a separate temporary folder, so the fixture's own folder stays
      // intact.
      QFile::copy(QString(SKY_SOURCE_DIR "/data/") + name, broken.filePath(name));
    }
    c.damage(broken);
    frmLocate chooser(settings, nullptr, broken.path().toStdString());
    auto* list = Child<QListWidget>(chooser, "lstNames");
    auto* next = Child<QLabel>(chooser, "lblNextStep");
    PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(next->text().contains(c.message)) << next->text().toStdString();
    EXPECT_FALSE(Child<QPushButton>(chooser, "cmdSelect")->isEnabled());
    // Typing says the same, not "no station matches".
    auto* search = Child<QLineEdit>(chooser, "txtSearch");
    QTest::keyClicks(search, "kbis");
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(next->text().contains(c.message)) << next->text().toStdString();
    // The file comes back: the next press lists stations and the instruction returns.
    QDir(broken.path()).rmdir("repstn.dat");
    QFile::copy(QString(SKY_SOURCE_DIR "/data/repstn.dat"), broken.filePath("repstn.dat"));
    PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);
    EXPECT_TRUE(Entries(list).contains(kBismarck));
    // The file is read again on each press, so recovery needs no new dialog.
    EXPECT_TRUE(next->text().startsWith("Once you click"));
    // And so does the next keystroke.
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_TRUE(Entries(list).contains(kBismarck));
  }
}

TEST_F(ChooserTest, ShortStationListEndsTheSearch) {
  QFile file(dir.filePath("repstn.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The fields are identifier, latitude × 100, longitude × 100 and name in quotes, as in the other
  // written station file.
  file.write("\"KBIS\",4678,-10075,\"Bismarck\"\n\"YSSY\",-3395,15118,\"Sydney\"\n");
  file.close();
  frmLocate chooser(settings, nullptr, folder);
  auto* list = Child<QListWidget>(chooser, "lstNames");
  PressMap(Child<QWidget>(chooser, "picMap"), 109, 83.5);
  // Only two stations exist, so the search runs out of file and lists both in file order, even
  // Sydney, far from the press.
  EXPECT_EQ(Entries(list), (QStringList{"KBIS - Bismarck", "YSSY - Sydney"}));
}

TEST_F(ChooserTest, MissingOrDamagedMapIsAPlainClickableArea) {
  struct Case {
    const char* what;
    QByteArray contents;  // empty: no file at all
  };
  // An empty QByteArray means no file is written at all. The other case is a thirteen-byte file
  // the chooser has to give up on.
  const Case cases[] = {{"missing", {}}, {"damaged", QByteArray("SKYMAP01\x01\x00\x00\x00\x00", 13)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(dir.filePath("basemap.dat"));
    if (!c.contents.isEmpty()) {
      QFile file(dir.filePath("basemap.dat"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.contents);
    }
    frmLocate chooser(settings, nullptr, folder);
    auto* map = Child<QLabel>(chooser, "picMap");
    ASSERT_FALSE(map->pixmap().isNull());
    // The corner pixel has the same light blue as the sea at 0N 0E in the Layout test, so the
    // fallback is a plain field of that colour.
    EXPECT_EQ(map->pixmap().toImage().pixelColor(3, 3), QColor(173, 216, 230));
    EXPECT_EQ(map->pixmap().deviceIndependentSize(), QSizeF(500, 304));
    // Pressing still searches by coordinates, so stations are listed without any picture.
    PressMap(map, 109, 83.5);
    EXPECT_TRUE(Entries(Child<QListWidget>(chooser, "lstNames")).contains(kBismarck));
  }
}

TEST_F(ChooserTest, NamesKeepTheirAccents) {
  QFile file(dir.filePath("repstn.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The name holds a two-byte UTF-8 sequence; it has to survive into both the list text and
  // StationName unchanged.
  file.write("\"BIRK\",6413,-2193,\"Reykjav\xc3\xadk\"\n");
  file.close();
  Settings chosen = settings;
  frmLocate chooser(chosen, nullptr, folder);
  chooser.show();
  auto* list = Child<QListWidget>(chooser, "lstNames");
  // This uses the same 1.4 per degree scale: x = 250 − 21.93 × 1.4 ≈ 219.30 and y = 149 − 64.13 ×
  // 1.4 ≈ 59.22, in map units.
  PressMap(Child<QWidget>(chooser, "picMap"), 250 - 21.93 * 1.4, 149 - 64.13 * 1.4);
  const QString name = QString::fromUtf8("BIRK - Reykjav\xc3\xadk");
  ASSERT_EQ(Entries(list), QStringList{name});
  ClickEntry(list, name);
  QTest::mouseClick(Child<QPushButton>(chooser, "cmdSelect"), Qt::LeftButton);
  EXPECT_EQ(chosen.StationName, "Reykjav\xc3\xadk");
}

// ---- the search field ----

TEST_F(ChooserTest, SearchFieldAndZoomButtonsSitAboveTheMap) {
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* search = Child<QLineEdit>(chooser, "txtSearch");
  auto* inst = Child<QLabel>(chooser, "lblInst1");
  // Focus is read after show(), since a hidden window reports no focus widget.
  EXPECT_EQ(chooser.focusWidget(), search);  // typing goes there at once
  // The instruction's text fits beside the field, and all of the row lies above the map.
  EXPECT_LE(QFontMetrics(inst->font()).horizontalAdvance(inst->text()), inst->width());
  std::vector<QWidget*> row = {search, Child<QPushButton>(chooser, "cmdZoomIn"),
                               Child<QPushButton>(chooser, "cmdZoomOut")};
  for (QWidget* w : row) {
    EXPECT_LT(w->geometry().bottom(), 40) << w->objectName().toStdString();
    EXPECT_LE(w->geometry().right(), 513) << w->objectName().toStdString();
    EXPECT_GT(w->geometry().left(), inst->geometry().right()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(row[1]->isEnabled());
  EXPECT_FALSE(row[2]->isEnabled());  // the whole world already
}

TEST_F(ChooserTest, TypingListsTheMatchesBestFirst) {
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* search = Child<QLineEdit>(chooser, "txtSearch");
  auto* list = Child<QListWidget>(chooser, "lstNames");
  auto* next = Child<QLabel>(chooser, "lblNextStep");
  // The core search is built from the same station file, so its results are the exact list the
  // field should show.
  const StationSearch core(LoadReportingStations(folder).stations);
  struct Case {
    const char* typed;
    const char* first;  // null: nothing matches
  };
  const Case cases[] = {
      {"egll", "EGLL - London / Heathrow Airport, United Kingdom"},
      {"london heathrow", "EGLL - London / Heathrow Airport, United Kingdom"},
      {"Zurich", "LSZH - Zurich-Kloten, Switzerland"},
      {"bismarck", "KBIS - Bismarck Municipal Airport, ND, United States"},
      {"xyzzy", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clearing first keeps each case from adding to the previous case's text.
    search->clear();
    QTest::keyClicks(search, c.typed);
    QStringList expected;
    for (const std::string& e : core.FindEntries(c.typed)) expected.append(QString::fromStdString(e));
    EXPECT_EQ(Entries(list), expected);
    // Typing fills the list but selects nothing, as a map press does.
    EXPECT_FALSE(Child<QPushButton>(chooser, "cmdSelect")->isEnabled());
    if (c.first) {
      ASSERT_GT(list->count(), 0);
      EXPECT_EQ(list->item(0)->text(), c.first);
      EXPECT_TRUE(next->text().startsWith("Once you click"));
    } else {
      EXPECT_EQ(list->count(), 0);
      // An empty result replaces the instruction label with this exact text.
      EXPECT_EQ(next->text(), "no station matches");
    }
  }
  // A broad word shows the first hundred; an emptied field, an empty list.
  search->clear();
  QTest::keyClicks(search, "united states");
  // A broad query is capped at 100 entries.
  EXPECT_EQ(list->count(), 100);
  search->clear();
  // Clearing the field empties the list instead of listing everything, and the instruction comes
  // back.
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(next->text().startsWith("Once you click"));
}

// Enter, the list's own Enter and a double-click all choose through Select's path.
TEST_F(ChooserTest, EnterOrDoubleClickChoosesAMatch) {
  const StationSearch core(LoadReportingStations(folder).stations);
  struct Case {
    const char* what;
    const char* typed;
    std::function<void(frmLocate&, QLineEdit*, QListWidget*)> choose;
    std::string entry;  // what Select would have applied
  };
  const Case cases[] = {
      {"Enter takes the first", "london heathrow",
       [](frmLocate&, QLineEdit* search, QListWidget*) { QTest::keyClick(search, Qt::Key_Return); },
       core.FindEntries("london heathrow").at(0)},
      {"Down, Down, Enter takes the second", "zurich",
       [](frmLocate&, QLineEdit* search, QListWidget* list) {
         QTest::keyClick(search, Qt::Key_Down);
         // The first Down, sent to the field, and the second, sent to the list, are expected
         // together to leave the second match current.
         QTest::keyClick(list, Qt::Key_Down);
         QTest::keyClick(list, Qt::Key_Return);
       },
       core.FindEntries("zurich").at(1)},
      {"double-click", "kbis",
       [](frmLocate&, QLineEdit*, QListWidget* list) { ClickEntry(list, kBismarck, true); },
       kBismarck.toStdString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings expected = settings;
    // Applying the entry through SelectStation gives the settings Select would produce; it has to
    // succeed for the comparison to mean anything.
    ASSERT_TRUE(SelectStation(expected, c.entry, folder));
    Settings chosen = settings;
    frmLocate chooser(chosen, nullptr, folder);
    chooser.show();
    auto* search = Child<QLineEdit>(chooser, "txtSearch");
    QTest::keyClicks(search, c.typed);
    c.choose(chooser, search, Child<QListWidget>(chooser, "lstNames"));
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // Comparing the serialized text covers every setting at once, not just the ones the dialog is
    // known to touch.
    EXPECT_EQ(SettingsFileText(chosen), SettingsFileText(expected));
    // The first four characters of each entry form the station identifier.
    EXPECT_EQ(chosen.StationId, c.entry.substr(0, 4));
  }
  // Enter with nothing matching does nothing.
  Settings untouched = settings;
  frmLocate chooser(untouched, nullptr, folder);
  chooser.show();
  QTest::keyClicks(Child<QLineEdit>(chooser, "txtSearch"), "xyzzy");
  QTest::keyClick(Child<QLineEdit>(chooser, "txtSearch"), Qt::Key_Return);
  // With nothing to choose, Return neither accepts nor closes the dialog.
  EXPECT_TRUE(chooser.isVisible());
  EXPECT_EQ(SettingsFileText(untouched), SettingsFileText(settings));
}

// ---- the zoomable map ----

// Bismarck's place in map units (1.4 a degree; latitude 0 at 149, longitude 0 at 250).
constexpr double kBisX = 250 - 100.75 * 1.4, kBisY = 149 - 46.78 * 1.4;

TEST_F(ChooserTest, AClickAfterAZoomSearchesWhereItLands) {
  struct Case {
    const char* how;
    std::function<void(frmLocate&, QWidget*)> zoom;
    double zoomTo;
    // The map units at the centre of zoom and the box pixel that stays on them.
    double cx, cy;
    QPointF fixed;
  };
  // This pixel holds map units (109, 84.6 × 300 / 304 ≈ 83.49), the zoom centre for both wheel
  // cases.
  const QPointF atBismarck(109, 84.6);
  const Case cases[] = {
      {"wheel, 3 notches over Bismarck",
       [&](frmLocate&, QWidget* map) { Wheel(map, atBismarck, 3); }, 8, 109, 84.6 * 300 / 304, atBismarck},
      {"wheel in 5, out 1",
       [&](frmLocate&, QWidget* map) {
         Wheel(map, atBismarck, 5);
         Wheel(map, atBismarck, -1);
       },
       16, 109, 84.6 * 300 / 304, atBismarck},
      {"+ twice: around the middle",
       [](frmLocate& chooser, QWidget*) {
         // The zoom-in button doubles the zoom around the middle of the map, map units (250, 150),
         // which sit on pixel (250, 152).
         for (int i = 0; i < 2; ++i) QTest::mouseClick(Child<QPushButton>(chooser, "cmdZoomIn"), Qt::LeftButton);
       },
       4, 250, 150, QPointF(250, 152)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    frmLocate chooser(settings, nullptr, folder);
    chooser.show();
    auto* map = Child<QLabel>(chooser, "picMap");
    auto* list = Child<QListWidget>(chooser, "lstNames");
    c.zoom(chooser, map);
    EXPECT_EQ(chooser.Zoom(), c.zoomTo);
    EXPECT_TRUE(Child<QPushButton>(chooser, "cmdZoomOut")->isEnabled());
    // Pixels away from the fixed one are 1/zoom map units apart.
    for (const QPointF offset : {QPointF(0, 0), QPointF(40, 20), QPointF(-100, -60)}) {
      const QPointF pixel = c.fixed + offset;
      ClickPixel(map, pixel);
      // For example, at zoom 8 over Bismarck the offset (40, 20) searches around (109 + 5, 83.49 +
      // 20 × 300 / 304 / 8 ≈ 85.95).
      EXPECT_EQ(Entries(list), SearchAround(c.cx + offset.x() / c.zoomTo,
                                            c.cy + offset.y() * 300 / 304 / c.zoomTo, folder))
          << offset.x() << "," << offset.y();
    }
  }
}

TEST_F(ChooserTest, ZoomedInBismarckIsWhereItIsDrawnAndMarkedWhenChosen) {
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* map = Child<QLabel>(chooser, "picMap");
  auto* list = Child<QListWidget>(chooser, "lstNames");
  const QImage world = map->pixmap().toImage();
  const QPointF atBismarck(109, 84.6);
  // Magnified 16 times, where the stations of the northern plains stand apart.
  Wheel(map, atBismarck, 4);
  // Bismarck's offset from the zoom centre, scaled by 16 and by 304/300 for rows: x = 109 − 0.05 ×
  // 16 = 108.2 and y ≈ 84.6 + 0.0212 × 16 × 1.0133 ≈ 84.94.
  const QPointF bis(atBismarck.x() + (kBisX - 109) * 16, atBismarck.y() + (kBisY - 84.6 * 300 / 304) * 16 * 304 / 300);
  const QImage zoomed = map->pixmap().toImage();
  // A magnified view has to draw a different picture from the whole world.
  EXPECT_NE(zoomed, world);
  // The station is drawn as a dot there (the dots are blue; land is white).
  const auto near = [](const QImage& image, QPointF at, const std::function<bool(QColor)>& is) {
    // Tests a 13 × 13 square around the point for any pixel that passes the colour test.
    for (int y = static_cast<int>(at.y()) - 6; y <= static_cast<int>(at.y()) + 6; ++y) {
      for (int x = static_cast<int>(at.x()) - 6; x <= static_cast<int>(at.x()) + 6; ++x) {
        if (is(image.pixelColor(x, y))) return true;
      }
    }
    return false;
  };
  const auto dot = [](QColor c) { return c.blue() > 120 && c.red() < 60 && c.green() < 110; };
  // The ring's orange-red shows that an entry is chosen; it must not appear before the choice.
  const auto ring = [](QColor c) { return c.red() > 200 && c.green() > 70 && c.green() < 170 && c.blue() < 60; };
  EXPECT_TRUE(near(zoomed, bis, dot));
  EXPECT_FALSE(near(zoomed, bis, ring));

  ClickPixel(map, bis);
  ASSERT_TRUE(Entries(list).contains(kBismarck));
  EXPECT_EQ(Entries(list), SearchAround(kBisX, kBisY, folder));
  ClickEntry(list, kBismarck);
  // Choosing an entry redraws the map with the ring around the chosen station.
  EXPECT_TRUE(near(map->pixmap().toImage(), bis, ring));

  // Back to the whole world: the map as it always was (no dots), the ring aside.
  Wheel(map, QPointF(300, 200), -4);
  EXPECT_EQ(chooser.Zoom(), 1);
  EXPECT_FALSE(Child<QPushButton>(chooser, "cmdZoomOut")->isEnabled());
  PressMap(map, 250, 149);  // a new list: nothing selected, nothing marked
  // At zoom 1, after the new press, the picture has to match the first render exactly: no station
  // dots and no ring.
  EXPECT_EQ(map->pixmap().toImage(), world);
}

TEST_F(ChooserTest, ADragPansWithoutSearching) {
  frmLocate chooser(settings, nullptr, folder);
  chooser.show();
  auto* map = Child<QLabel>(chooser, "picMap");
  auto* list = Child<QListWidget>(chooser, "lstNames");
  Wheel(map, QPointF(250, 152), 2);  // 4 times, around the middle
  const QImage before = map->pixmap().toImage();
  const QPointF from(250, 152), to(310, 182);
  // A press, two moves with the left button held, then a release, all sent directly so that no
  // click is synthesized.
  QMouseEvent press(QEvent::MouseButtonPress, from, map->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(map, &press);
  for (const QPointF at : {QPointF(270, 160), to}) {
    QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, to, map->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(map, &release);
  // A press that turns into a drag ends without searching, so the list stays empty.
  EXPECT_EQ(list->count(), 0);
  EXPECT_NE(map->pixmap().toImage(), before);
  // The place that was under the pointer went with it.
  ClickPixel(map, to);
  // The drag moved the view by (60, 30) pixels. The place under the start pixel, map units (250,
  // 150) at zoom 4, now sits under the end pixel, so a click there searches around it.
  EXPECT_EQ(Entries(list), SearchAround(250, 150, folder));
}

}  // namespace
