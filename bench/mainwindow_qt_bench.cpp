// The main window with the network replaced by stand-ins: an arrival decoded and the
// whole window updated (labels, wind drawing, pictures, menus, caption, tray hook),
// with and without the window's own repaint; and the resident memory of the running
// window after start-up and after 1000 updates (offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "app/qt/frmmain.h"
#include "config/settings.h"
#include "bench/corpus.h"
#include "display/qt/picture_lists.h"
#include "forecast/mos.h"
#include "net/qt/ucdl.h"
#include "net/qt/ucgetnisttime.h"
#include "net/qt/url_read.h"
#include "tests/support/hostile_servers.h"

namespace {

// The first 5,000 reports only: the resident-memory figures have always been taken with
// that much of the corpus loaded, and the arrivals cycle over them.
const std::vector<std::string>& Reports() {
  static const std::vector<std::string> reports = ReadCorpus(5000);
  return reports;
}

class QuietDL : public ucDL {
 public:
  QuietDL() : ucDL(static_cast<QObject*>(nullptr)) {}
  void GetObs(std::string&) override {}
  void GetGFS(std::string&) override {}
};

class SetClock : public ucGetNistTime {
 public:
  SetClock() : ucGetNistTime(static_cast<QObject*>(nullptr)) {}
  void ForceNistUpdate() override {}
  std::string GetNistTime() override { return "1800"; }
  int16_t GetNistDay() const override { return 21; }
  int16_t GetNistMonth() const override { return 8; }
  int16_t GetNistYear() const override { return 2005; }
};

double ResidentMegabytes() {
  const long kb = hostile::RssKb();
  return kb < 0 ? -1 : kb / 1024.0;
}

// A started window in a folder holding the shipped pictures (or plain ones) and a
// settings file for Bismarck.
struct Running {
  Running() {
    const QDir shipped(QStringLiteral(SKY_SOURCE_DIR "/data"));
    auto place = [&](const char* file) {
      const QString target = dir.filePath(QString::fromLatin1(file));
      QDir().mkpath(QFileInfo(target).path());
      if (QFile::copy(shipped.filePath(QString::fromLatin1(file)), target)) return;
      QImage image(85, 77, QImage::Format_RGB32);
      image.fill(Qt::cyan);
      image.save(target, "JPG");
    };
    for (const PictureFile& f : SkyPictureFiles()) place(f.file);
    for (const PictureFile& f : WxPictureFiles()) place(f.file);
    Settings s;
    s.StationId = s.MosStationId = "KBIS";
    s.StationName = "Bismarck";
    s.UnitSystem = "English";
    s.RadarSiteId = "BIS";
    s.Latitude = 46.8;
    s.Longitude = -100.8;
    SaveSettings(s, dir.filePath(QString::fromLatin1(kSettingsFileName)).toStdString());

    ShellHooks hooks;
    hooks.messageBox = [](QMessageBox::Icon, const QString&, const QString&) {};
    window = std::make_unique<frmMain>(
        MainContext{settings, endpoints, reader, dl, clock, mos, dir.path().toStdString(), hooks});
    window->Startup();
    QApplication::processEvents();
  }

  QTemporaryDir dir;
  Settings settings;
  Endpoints endpoints = ClassicEndpoints("http://127.0.0.1:9");
  UrlRead reader;
  QuietDL dl;
  SetClock clock;
  MosGuidance mos;
  std::unique_ptr<frmMain> window;
};

// Registered first, so that the figures are not those of the timing runs.
void BM_ResidentMemory(benchmark::State& state) {
  const auto& reports = Reports();
  const double before = ResidentMegabytes();
  for (auto _ : state) {
    Running running;
    const double started = ResidentMegabytes();
    for (int i = 0; i < 1000; ++i) {
      running.window->GotObsData(reports[static_cast<size_t>(i) % reports.size()]);
      if (i % 50 == 0) {
        running.window->repaint();
        QApplication::processEvents();
      }
    }
    QApplication::processEvents();
    state.counters["rss_before_window_MB"] = before;
    state.counters["rss_started_MB"] = started;
    state.counters["rss_after_1000_updates_MB"] = ResidentMegabytes();
  }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// GotObsData: decode, panel model, every caption, the wind drawing, the pictures; with
// repaint, the window also drawn on the (offscreen) screen before the next arrival.
void Arrivals(benchmark::State& state, bool repaint) {
  const auto& reports = Reports();
  if (reports.empty()) {
    state.SkipWithError("corpus not found: " SKY_FIXTURES "/metar-real.txt");
    return;
  }
  Running running;
  size_t i = 0;
  for (auto _ : state) {
    running.window->GotObsData(reports[i]);
    if (repaint) running.window->repaint();
    i = (i + 1) % reports.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ArrivalUpdatesWindow(benchmark::State& state) { Arrivals(state, false); }
BENCHMARK(BM_ArrivalUpdatesWindow)->Unit(benchmark::kMicrosecond);

void BM_ArrivalUpdatesAndRepaintsWindow(benchmark::State& state) { Arrivals(state, true); }
BENCHMARK(BM_ArrivalUpdatesAndRepaintsWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
