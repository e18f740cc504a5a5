#pragma once
// The radar image: a 620 x 620 picture area that shows the latest image of one radar
// product of the station's radar site, a wait text meanwhile, or why there is none.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <string>

struct Settings;
struct Endpoints;
class UrlRead;
struct UrlReadResult;

class ucRadar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureSize = 620;

  // The site is read from settings.RadarSiteId at every refresh.  All references
  // must outlive the control.
  ucRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
          QWidget* parent = nullptr);

  // Clears the area to white, prints the wait text and requests the image (or prints
  // why there is none).
  void RefreshNow(int16_t index);
  // Requests the image and leaves the current one up until the new one arrives.
  void RefreshQuiet(int16_t index);
  // Starts the image read of a product; an index outside 0..5 or a product the
  // configured server does not serve starts nothing.
  void RequestRadarImage(int16_t index);

  // What picOut shows, for tests and for the window.
  const QImage& canvas() const { return canvas_; }
  // The texts printed since the area was last cleared or replaced by an image.
  const QStringList& printedLines() const { return printed_; }
  QPoint printPosition() const { return printPos_; }
  // The tag of the read started last (empty before the first).
  const QString& lastTag() const { return lastTag_; }

  QLabel* picOut;

 private:
  void OnCompleted(const QString& tag, const UrlReadResult& result);
  void Apply(int16_t index, bool now);
  void StartImageRead(const std::string& url);
  void Clear();
  void Print(const QString& text);
  void Show();

  const Settings& settings_;
  const Endpoints& endpoints_;
  UrlRead& reader_;
  QImage canvas_;
  const QFont printFont_;
  const QFontMetrics printMetrics_;
  QStringList printed_;
  QPoint printPos_{0, 0};
  QString lastTag_;
};
