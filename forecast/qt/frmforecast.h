#pragma once
// The Forecast window: a meteogram of the whole MAV bulletin (temperature and dew point
// with the X/N values marked, cloud cover as a band, wind, precipitation chances as
// bars, day boundaries and the issue time), in the chosen units.  A missing or partial
// bulletin draws what it has and says what is missing.
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>

#include "forecast/guidance_hours.h"
#include "forecast/qt/plot_frame.h"

// Where each part of the meteogram goes in a picture of the given size.
struct MeteogramLayout {
  QRect temperature, clouds, wind, precipitation;
  int timeLabels = 0;
  TimeScale time;
  ValueScale degrees;  // in the shown unit
  ValueScale percent;
  bool metric = false;
  double Shown(int fahrenheit) const {
    return metric ? (fahrenheit - 32) * 5.0 / 9.0 : fahrenheit;
  }
};
MeteogramLayout LayOutMeteogram(const GuidanceColumns& columns, QSize size, bool metric);

inline const QColor kMaxMarkColour(255, 120, 0);
inline const QColor kMinMarkColour(0, 90, 255);
inline const QColor kP06Colour(40, 120, 220);
inline const QColor kP12Colour(150, 200, 250);

// Paints the meteogram of the bulletin text (raw or as the downloader delivers it).
void PaintMeteogram(QPainter& p, QSize size, const GuidanceRead& read, bool metric);
QImage RenderMeteogram(const std::string& bulletin, bool metric, QSize size = QSize(900, 600));

class frmForecast : public QWidget {
  Q_OBJECT
 public:
  explicit frmForecast(QWidget* parent = nullptr);
  // The bulletin as the guidance reader holds it (empty: none yet).
  void SetBulletin(const std::string& text);
  void SetMetric(bool metric);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GuidanceRead read_;
  bool metric_ = false;
};
