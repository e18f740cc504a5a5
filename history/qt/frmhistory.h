#pragma once
// The History window: temperature and dew point, pressure, and wind speed with gusts
// of the stored reports over 24 hours, 3 days or 7 days; the time axis in UTC and in
// local time; gaps drawn as gaps; hovering shows the report.
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "forecast/qt/plot_frame.h"
#include "history/stored_observation.h"

class QComboBox;

// Two neighbouring reports further apart than this are not joined by a line.
inline constexpr int64_t kHistoryGapSeconds = 90 * 60;

struct HistoryPlotLayout {
  QRect temperature, pressure, wind;
  int timeLabels = 0;
  TimeScale time;
  ValueScale degrees, pressureScale, speed;
  bool metric = false;
  double Degrees(double c) const { return metric ? c : c * 9 / 5 + 32; }
  double Pressure(double hpa) const { return metric ? hpa : hpa / 33.8639; }
  double Speed(double kt) const { return metric ? kt * 0.5144 : kt * 1.15; }
};

// rows: any order.  The plots cover [to - hours, to].
HistoryPlotLayout LayOutHistory(const std::vector<StoredObservation>& rows, int64_t to, int hours,
                                QSize size, bool metric);
void PaintHistory(QPainter& p, QSize size, const std::string& station,
                  const std::vector<StoredObservation>& rows, int64_t to, int hours, bool metric);
QImage RenderHistory(const std::string& station, const std::vector<StoredObservation>& rows,
                     int64_t to, int hours, bool metric, QSize size = QSize(900, 640));

inline const QColor kPressureColour(150, 0, 150);
inline const QColor kWindColour(0, 0, 170);
inline const QColor kGustColour(0, 150, 220);

class frmHistory : public QWidget {
  Q_OBJECT
 public:
  // rowsFor(station, from, to) reads the stored rows; now() gives the UTC time.
  using RowSource = std::function<std::vector<StoredObservation>(const std::string&, int64_t, int64_t)>;
  frmHistory(RowSource rows, std::function<int64_t()> now, QWidget* parent = nullptr);

  void SetStation(const std::string& station);
  void SetMetric(bool metric);
  void SetHours(int hours);  // 24, 72 or 168
  // Reads the rows again (a new report was stored).
  void Reload();
  int hours() const { return hours_; }
  const std::vector<StoredObservation>& rows() const { return rows_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  RowSource source_;
  std::function<int64_t()> now_;
  QComboBox* range_ = nullptr;
  std::string station_;
  std::vector<StoredObservation> rows_;
  int64_t to_ = 0;
  int hours_ = 24;
  bool metric_ = false;
};
