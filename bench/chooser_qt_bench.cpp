// A press on the station chooser's map until the list is filled and painted, on the
// shipped station list in data/.  Goal: under 20 ms wherever the press lands.
// A zoomed map redrawn while it is dragged: goal under 16 ms a move (one frame).
// A keystroke in the search field until the list of matches is painted.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <time.h>

#include "config/settings.h"
#include "stations/qt/frmlocate.h"

namespace {

struct Chooser {
  Settings settings;
  std::unique_ptr<frmLocate> window;
  QWidget* map = nullptr;
  QListWidget* list = nullptr;

  Chooser() {
    window = std::make_unique<frmLocate>(settings, nullptr, SKY_SOURCE_DIR "/data");
    window->show();
    map = window->findChild<QWidget*>("picMap");
    list = window->findChild<QListWidget*>("lstNames");
    QApplication::processEvents();
  }

  // Map coordinates x 0..500, y 0..300; returns the number of entries listed.
  int Press(double x, double y) {
    const QPointF pixel(x, y * 304.0 / 300.0);
    QMouseEvent press(QEvent::MouseButtonPress, pixel, map->mapToGlobal(pixel), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &press);
    QApplication::processEvents();  // layout and paint of the new list
    return list->count();
  }

  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, map->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(map, &event);
  }

  // Zooms the map to 2^notches around box pixel `at` (from zoom 1).
  void ZoomTo(QPointF at, int notches) {
    for (int z = 0; z < 6; ++z) {  // back to the whole world first
      QWheelEvent out(at, map->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
      QApplication::sendEvent(map, &out);
    }
    QWheelEvent in(at, map->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &in);
    QApplication::processEvents();
  }
};

// One window for the whole run.  It is never destroyed: a static would be destroyed
// after main's QApplication, and a widget outliving its application crashes at exit.
Chooser& TheChooser() {
  static Chooser* chooser = new Chooser;
  return *chooser;
}

struct Place {
  const char* name;
  double x, y;
};

const Place kPlaces[] = {
    {"Bismarck", 109, 83.5},            // dense: a handful of passes
    {"GulfOfGuinea", 250, 149},         // sea near land
    {"CentralPacific", 20, 170},        // far from stations: many passes
    {"SouthernOcean", 60, 240},         // about the farthest from any station
    {"MapCorner", 0, 0},                // outside the globe (latitude above 90)
    {"BottomRight", 500, 300},
};

void BM_MapPress(benchmark::State& state) {
  const Place& place = kPlaces[state.range(0)];
  Chooser& chooser = TheChooser();
  int listed = 0;
  for (auto _ : state) {
    listed = chooser.Press(place.x, place.y);
    benchmark::DoNotOptimize(listed);
  }
  state.SetLabel(place.name);
  state.counters["listed"] = listed;
}
BENCHMARK(BM_MapPress)->DenseRange(0, std::size(kPlaces) - 1)->Unit(benchmark::kMillisecond);

// The first press in a freshly opened window (nothing laid out or cached yet).
void BM_FirstPressInNewWindow(benchmark::State& state) {
  int listed = 0;
  for (auto _ : state) {
    Chooser fresh;
    const auto start = std::chrono::steady_clock::now();
    listed = fresh.Press(109, 83.5);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["listed"] = listed;
}
BENCHMARK(BM_FirstPressInNewWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Presses on a 10-pixel grid over the whole map; reports the slowest single press,
// in wall time (includes waits for a busy machine) and in CPU time of this thread.
void BM_MapPressWorstOfGrid(benchmark::State& state) {
  Chooser& chooser = TheChooser();
  double worstMs = 0, worstCpuMs = 0;
  double worstX = 0, worstY = 0, worstCpuX = 0, worstCpuY = 0, mostListed = 0, worstCpuListed = 0;
  for (auto _ : state) {
    for (int y = 0; y <= 300; y += 10) {
      for (int x = 0; x <= 500; x += 10) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        const int listed = chooser.Press(x, y);
        const double cpuMs = ThreadCpuMs() - cpuStart;
        mostListed = std::max<double>(mostListed, listed);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (cpuMs > worstCpuMs) {
          worstCpuMs = cpuMs;
          worstCpuX = x;
          worstCpuY = y;
          worstCpuListed = listed;
        }
        if (ms > worstMs) {
          worstMs = ms;
          worstX = x;
          worstY = y;
        }
      }
    }
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["worst_cpu_ms"] = worstCpuMs;
  state.counters["worst_x"] = worstX;
  state.counters["worst_y"] = worstY;
  state.counters["worst_cpu_x"] = worstCpuX;
  state.counters["worst_cpu_y"] = worstCpuY;
  state.counters["worst_cpu_listed"] = worstCpuListed;
  state.counters["most_listed"] = mostListed;
}
BENCHMARK(BM_MapPressWorstOfGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

struct ZoomPlace {
  const char* name;
  QPointF at;  // box pixel at zoom 1
  int notches;  // zoom 2^notches
};

const ZoomPlace kZoomPlaces[] = {
    {"NorthAmerica_x2", {109, 84.6}, 1},   // thousands of stations, crowded: no dots
    {"Europe_x8", {262, 62}, 3},           // the densest outlines of the map, with dots
    {"Bismarck_x16", {109, 84.6}, 4},      // regional outlines and county-level detail
    {"Bismarck_x32", {109, 84.6}, 5},
};

// A drag over a zoomed map: every move pans, and the map is drawn anew and painted.
// The drag goes 8 pixels to and fro, so the view never meets the map's edge.
void BM_ZoomedRedraw(benchmark::State& state) {
  const ZoomPlace& place = kZoomPlaces[state.range(0)];
  Chooser& chooser = TheChooser();
  chooser.ZoomTo(place.at, place.notches);
  const QPointF from(250, 152);
  chooser.Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    const double dx = (step++ % 2 == 0) ? 8 : 0;
    chooser.Send(QEvent::MouseMove, from + QPointF(dx + 5, 5), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  chooser.Send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
  state.SetLabel(place.name);
}
BENCHMARK(BM_ZoomedRedraw)->DenseRange(0, std::size(kZoomPlaces) - 1)->Unit(benchmark::kMillisecond);

// A keystroke in the search field: the search, the new list, its paint.  The text is
// typed and erased a letter at a time.
void BM_SearchFieldKeystroke(benchmark::State& state) {
  Chooser& chooser = TheChooser();
  auto* field = chooser.window->findChild<QLineEdit*>("txtSearch");
  const QString text = "london heathrow";
  int typed = 0;
  bool growing = true;
  for (auto _ : state) {
    typed += growing ? 1 : -1;
    if (typed == text.size()) growing = false;
    if (typed == 1) growing = true;
    field->setText(text.left(typed));
    QApplication::processEvents();
  }
  field->clear();
}
BENCHMARK(BM_SearchFieldKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
