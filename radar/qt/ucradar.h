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
#include <string_view>
#include <vector>

#include "radar/radar.h"
#include "radar/radar_map.h"

struct Settings;
class BaseMap;
class PlaceList;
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
  // The towns named on composed pictures (default: places.dat of the data folder;
  // null: none).
  void SetPlaces(const PlaceList* places) { places_ = places; }
  // Changes the data folder given at construction.
  void SetStationFolder(const std::string& folder);

  // True while the area shows the wait text of the read started last.
  bool waiting() const { return screen_ == Screen::Waiting; }
  // True when the area shows a picture that arrived (the last good one).
  bool showsPicture() const { return screen_ == Screen::Picture; }
  // The image time shown in the caption of the composed picture on screen (empty when
  // the service did not give one).
  const QString& imageTime() const { return shownTime_; }
  // The map layer of the composed picture on screen (empty for a finished picture).
  const QString& layerName() const { return shownLayerName_; }

  // The loop: the latest pictures of the product the service lists in its time
  // dimension, each asked with TIME= once the newest picture is on screen, composed over
  // the same base map; oldest first.  Kept until the product changes or DropLoop.
  struct LoopFrame {
    QImage picture;
    QString imageTime;  // "Image time YYYY-MM-DD HH:MM UTC"
  };
  const std::vector<LoopFrame>& loopFrames() const { return loop_; }
  // How many frames a loop holds at most (default 10); below 2 no loop is read.
  void SetLoopLength(int frames) { loopLength_ = frames; }
  // Shows frame i of the loop (the newest is the picture of the latest read).
  void ShowLoopFrame(int i);
  // Forgets the loop and any frame still being read (the window was closed).
  void DropLoop();

  // What picOut shows, for tests and for the window.
  const QImage& canvas() const { return canvas_; }
  // The texts shown since the area was last cleared or replaced by an image (a message
  // drawn over a composed picture is listed too).
  const QStringList& printedLines() const { return printed_; }
  QPoint printPosition() const { return printPos_; }
  // The tag of the read started last (empty before the first).
  const QString& lastTag() const { return lastTag_; }

  QLabel* picOut;

 signals:
  // The loop was replaced or dropped; loopFrames() tells what it holds now.
  void loopChanged();

 private:
  enum class Screen { Empty, Waiting, Message, Picture };
  enum class ReadKind { Picture, TimeQuery, Choice, Frame };
  struct Pending {
    ReadKind kind = ReadKind::Picture;
    int16_t index = 0;
    std::string site;
    std::string siteName;             // as the radar site file names it
    std::optional<RadarFrame> frame;  // a map layer composed into this frame
    RadarSourceRead read;             // the templates left to try when this one fails
    std::string url;                  // the GetMap of this try
    // A capabilities read: the picture it tells the time of, or the try it chooses for.
    QString pictureTag;
    std::string layer;
    std::string capabilitiesUrl;
    // A loop frame: which loop and which frame.
    int loopSerial = 0;
    size_t frameIndex = 0;
    QString frameTime;
    UtcSeconds frameAt = 0;
    int refresh = 0;  // the refresh this read belongs to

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
  // What a capabilities read of a service address told: whether it could be read and
  // the document, for the choice of layers (kept for the session, dropped after a
  // map request there failed).
  struct Capabilities {
    bool readable = false;
    std::string doc;
    int refresh = 0;  // the refresh that read them: then they tell the time too
  };
  // A loop being read: its frames as they come.
  struct LoopBuild {
    int serial = 0;
    size_t outstanding = 0;
    std::vector<std::optional<LoopFrame>> frames;
  };

  void OnCompleted(const QString& tag, const UrlReadResult& result);
  void Apply(int16_t index, bool now);
  QString NewTag() const;
  // Starts a try: the capabilities first when the address's are not known yet, else
  // the map request (passing over layers the address does not list).  Returns the
  // read's tag, or an empty one when the list ran out without a read.
  QString StartTry(std::string url, Pending pending);
  // Returns the read's tag.  times: the layer's times when already known.
  QString StartImageRead(const std::string& url, const Pending& pending,
                         const std::optional<LayerTimes>& times = std::nullopt, bool askTime = true);
  // A read of the capabilities that query names, for pending (its kind already set).
  QString StartCapabilitiesRead(Pending pending, const LayerTimeQuery& query);
  void Start(const RadarRefreshPlan& plan, int16_t index, const std::string& site);
  // The try with this tag did not deliver: the next one, or the message.
  void Advance(const QString& tag, Pending pending);
  void ShowNoData(bool latest, const Pending& pending);
  void ShowComposed(const Pending& pending, const QImage* layer, const QString& message,
                    const std::optional<LayerTimes>& times = std::nullopt);
  void OnTimeQuery(const Pending& pending, const UrlReadResult& result);
  void OnChoice(const QString& tag, const Pending& pending, const UrlReadResult& result);
  void OnFrame(const Pending& pending, const UrlReadResult& result);
  void StartLoop();
  LayerTimes LayerTimesFor(std::string_view doc, std::string_view layer) const;
  // The site's place from the radar site file; its name is kept in siteName_.
  std::optional<GeoPoint> SitePosition();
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
  std::map<std::string, Capabilities> capabilities_;  // by capabilities URL
  std::map<QString, LayerTimes> times_;  // image times that came before their pictures
  // The composed picture on screen, kept to add its time when that comes later.
  QString shownTag_;
  Pending shownPending_;
  QImage shownLayer_;
  QString shownTime_;
  QString shownLayerName_;
  std::optional<LayerTimes> shownTimes_;
  bool loopAsked_ = false;  // the loop of the picture on screen was asked for
  int loopLength_ = 10;
  int refreshSerial_ = 0;
  std::string siteName_;
  int loopSerial_ = 0;
  int16_t loopProduct_ = -1;
  LoopBuild building_;
  std::vector<LoopFrame> loop_;
  const BaseMap* baseMap_ = nullptr;
  const PlaceList* places_ = nullptr;  // null: no town names
  std::string stationFolder_;
};
