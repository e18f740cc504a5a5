#pragma once
// The radar image: a 620 x 620 picture area that shows the latest image of one radar
// product of the station's radar site, a wait text meanwhile, or why there is none.
// A product with several templates is read template after template (the core's
// RadarSourceRead chooses) until one delivers; each try is a new read with a new tag.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "radar/radar.h"
#include "radar/radar_map.h"

struct Settings;
class BaseMap;
struct Endpoints;
class UrlRead;
struct UrlReadResult;

class ucRadar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureSize = 620;

  // The site is read from settings.RadarSiteId at every refresh.  All references
  // must outlive the control.  folder is the data folder: the radar sites' file and
  // the base map.
  ucRadar(const Settings& settings, const Endpoints& endpoints, UrlRead& reader,
          QWidget* parent = nullptr, const std::string& folder = ".");

  // Clears the area to white, prints the wait text and requests the image (or prints
  // why there is none).
  void RefreshNow(int16_t index);
  // Requests the image and leaves the current one up until the new one arrives.
  void RefreshQuiet(int16_t index);
  // Starts the image read of a product; an index outside 0..5 or a product the
  // configured server does not serve starts nothing.
  void RequestRadarImage(int16_t index);

  // The base map composed pictures are drawn on (default: basemap.dat of the data
  // folder; null: land colour only).
  void SetBaseMap(const BaseMap* map) { baseMap_ = map; }
  // Changes the data folder given at construction.
  void SetStationFolder(const std::string& folder);

  // True while the area shows the wait text of the read started last.
  bool waiting() const { return screen_ == Screen::Waiting; }
  // True when the area shows a picture that arrived (the last good one).
  bool showsPicture() const { return screen_ == Screen::Picture; }
  // The image time shown in the caption of the composed picture on screen (empty when
  // the service did not give one).
  const QString& imageTime() const { return shownTime_; }

  // What picOut shows, for tests and for the window.
  const QImage& canvas() const { return canvas_; }
  // The texts shown since the area was last cleared or replaced by an image (a message
  // drawn over a composed picture is listed too).
  const QStringList& printedLines() const { return printed_; }
  QPoint printPosition() const { return printPos_; }
  // The tag of the read started last (empty before the first).
  const QString& lastTag() const { return lastTag_; }

  QLabel* picOut;

 private:
  enum class Screen { Empty, Waiting, Message, Picture };
  struct Pending {
    int16_t index = 0;
    std::string site;
    std::optional<RadarFrame> frame;  // a map layer composed into this frame
    RadarSourceRead read;             // the templates left to try when this one fails
    // The capabilities read that tells a layer's image time: the picture it belongs to.
    bool timeQuery = false;
    QString pictureTag;
    std::string layer;

    static Pending Picture(int16_t index, const std::string& site, const std::optional<RadarFrame>& frame,
                           const RadarSourceRead& read) {
      Pending p;
      p.index = index;
      p.site = site;
      p.frame = frame;
      p.read = read;
      return p;
    }
  };

  void OnCompleted(const QString& tag, const UrlReadResult& result);
  void Apply(int16_t index, bool now);
  QString NewTag() const;
  // Returns the read's tag.
  QString StartImageRead(const std::string& url, const Pending& pending);
  void Start(const RadarRefreshPlan& plan, int16_t index, const std::string& site);
  void ShowComposed(const Pending& pending, const QImage* layer, const QString& message,
                    const QString& imageTime = QString());
  void OnTimeQuery(const Pending& pending, const UrlReadResult& result);
  std::optional<GeoPoint> SitePosition() const;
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
  Screen screen_ = Screen::Empty;
  std::map<QString, Pending> pending_;
  // Per product: the template that delivered last.
  std::array<SourceCursor, kRadarProductCount> cursors_;
  std::map<QString, QString> times_;  // image times that came before their pictures
  // The composed picture on screen, kept to add its time when that comes later.
  QString shownTag_;
  Pending shownPending_;
  QImage shownLayer_;
  QString shownTime_;
  const BaseMap* baseMap_ = nullptr;
  std::string stationFolder_;
};
