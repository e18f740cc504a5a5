#include "demo/qt/demo_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <numbers>
#include <utility>

#include "demo/samples.h"
#include "radar/radar.h"
#include "radar/radar_map.h"

namespace {

constexpr qint64 kMaxRequestBytes = 16 * 1024;

bool IsStationId(const QString& id) {
  static const QRegularExpression re("^[A-Za-z0-9]{4}$");
  return re.match(id).hasMatch();
}

QByteArray Latin1(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

QByteArray Garbage() {
  QByteArray bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// The largest picture a layer request may ask for; larger ones are refused as a real
// service refuses them.
constexpr int kMaxLayerSide = 4096;

QString QueryValue(const QUrlQuery& query, const QString& key) {
  for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
  }
  return QString();
}

QByteArray ServiceException(const QString& text) {
  return "<?xml version=\"1.0\"?>\n<ServiceExceptionReport version=\"1.3.0\"><ServiceException>" +
         text.toHtmlEscaped().toUtf8() + "</ServiceException></ServiceExceptionReport>\n";
}

// The time of the demo's latest radar picture: now, to five minutes.  Nine more come
// before it, one every five minutes, so that the radar window has a loop to show.
constexpr int kDemoFrames = 10;
constexpr int kDemoFrameMinutes = 5;

QDateTime LatestFrameTime() {
  const demo::UtcTime now = demo::UtcNow();
  return QDateTime(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute / 5 * 5), QTimeZone::utc());
}

// A capabilities document naming the layers of a workspace (or the one layer of a
// layer's own address), each with the times of its sample pictures.
QByteArray SampleCapabilities(const QString& path) {
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);  // geoserver, ws, [layer,] ows
  QStringList layers;
  if (parts.size() == 4) {
    layers = {parts[2]};
  } else if (parts.size() == 3) {
    for (const char* product : {"_sr_bref", "_boha", "_bdsa"}) layers.append(parts[1] + product);
  }
  const QDateTime latest = LatestFrameTime();
  QStringList times;
  for (int i = kDemoFrames - 1; i >= 0; --i) {
    times.append(latest.addSecs(-60 * kDemoFrameMinutes * i).toString("yyyy-MM-ddTHH:mm:00Z"));
  }
  QByteArray doc = "<?xml version=\"1.0\"?>\n<WMS_Capabilities version=\"1.3.0\"><Capability><Layer>\n";
  for (const QString& layer : layers) {
    doc += "<Layer queryable=\"1\"><Name>" + layer.toHtmlEscaped().toUtf8() +
           "</Name><Dimension name=\"time\" units=\"ISO8601\" default=\"" + times.back().toUtf8() + "\">" +
           times.join(',').toUtf8() + "</Dimension></Layer>\n";
  }
  return doc + "</Layer></Capability></WMS_Capabilities>\n";
}

// A transparent PNG of the sample field for the requested Web Mercator box, the field
// centred on the box's centre.
QByteArray SampleLayer(const QUrlQuery& query, int& status, QByteArray& contentType) {
  contentType = "application/vnd.ogc.se_xml";
  status = 400;
  if (QueryValue(query, "REQUEST").compare("GetMap", Qt::CaseInsensitive) != 0) {
    return ServiceException("only GetMap and GetCapabilities are served here");
  }
  QString crs = QueryValue(query, "CRS");
  if (crs.isEmpty()) crs = QueryValue(query, "SRS");
  if (crs.compare("EPSG:3857", Qt::CaseInsensitive) != 0) {
    return ServiceException("only CRS EPSG:3857 is served here");
  }
  bool okW = false, okH = false;
  const int width = QueryValue(query, "WIDTH").toInt(&okW);
  const int height = QueryValue(query, "HEIGHT").toInt(&okH);
  if (!okW || !okH || width < 1 || height < 1 || width > kMaxLayerSide || height > kMaxLayerSide) {
    return ServiceException("WIDTH and HEIGHT must be 1 to 4096");
  }
  const QStringList box = QueryValue(query, "BBOX").split(',');
  double b[4] = {};
  bool boxOk = box.size() == 4;
  for (int i = 0; boxOk && i < 4; ++i) b[i] = box[i].toDouble(&boxOk);
  if (!boxOk || !(b[2] > b[0]) || !(b[3] > b[1])) return ServiceException("BBOX must be minx,miny,maxx,maxy");

  // An earlier picture shows the storms further west: they move east at 36 km/h.
  double shiftKm = 0;
  if (const QString time = QueryValue(query, "TIME"); !time.isEmpty()) {
    const QDateTime at = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!at.isValid()) return ServiceException("TIME must be an ISO 8601 time");
    shiftKm = double(at.secsTo(LatestFrameTime())) / 100.0;
  }
  const demo::SampleLayerKind kind = demo::SampleLayerKindOf(QueryValue(query, "LAYERS").toStdString());
  const bool rain = kind == demo::SampleLayerKind::OneHourPrecipitation ||
                    kind == demo::SampleLayerKind::StormTotalPrecipitation;
  const RadarLegend& legend = LegendFor(rain ? RadarLegendKind::Precipitation : RadarLegendKind::Reflectivity);
  // Kilometres on the ground per Mercator metre at the centre's latitude.
  const double centreX = (b[0] + b[2]) / 2, centreY = (b[1] + b[3]) / 2;
  const double kmPerMetre = std::cos(MercatorLat(centreY) * std::numbers::pi / 180) / 1000;
  const double stepX = (b[2] - b[0]) / width, stepY = (b[3] - b[1]) / height;
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double north = (b[3] - (y + 0.5) * stepY - centreY) * kmPerMetre;
    for (int x = 0; x < width; ++x) {
      const double east = (b[0] + (x + 0.5) * stepX - centreX) * kmPerMetre + shiftKm;
      const double value = demo::SampleFieldAt(kind, east, north);
      if (value <= 0) continue;
      if (const auto colour = LegendColour(legend, value)) row[x] = 0xFF000000u | *colour;
    }
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  status = 200;
  contentType = "image/png";
  return png;
}

}  // namespace

DemoServer::DemoServer(QString pictureFolder, QObject* parent)
    : QObject(parent), pictureFolder_(std::move(pictureFolder)) {}

DemoServer::~DemoServer() = default;

bool DemoServer::Start(quint16 httpPort, quint16 daytimePort) {
  httpPort_ = httpPort;
  daytimePort_ = daytimePort;
  return Listen();
}

bool DemoServer::Listen() {
  delete http_;
  delete daytime_;
  http_ = new QTcpServer(this);
  daytime_ = new QTcpServer(this);
  connect(http_, &QTcpServer::newConnection, this, &DemoServer::OnHttpConnection);
  connect(daytime_, &QTcpServer::newConnection, this, &DemoServer::OnDaytimeConnection);
  if (!http_->listen(QHostAddress::LocalHost, httpPort_) ||
      !daytime_->listen(QHostAddress::LocalHost, daytimePort_)) {
    return false;
  }
  // Keep the ports across a Refuse and back, so the program's endpoints stay valid.
  httpPort_ = http_->serverPort();
  daytimePort_ = daytime_->serverPort();
  return true;
}

bool DemoServer::SetMode(Mode mode) {
  if (mode == mode_) return true;
  const Mode old = mode_;
  mode_ = mode;
  bool ok = true;
  if (mode == Mode::Refuse) {
    http_->close();
    daytime_->close();
  } else if (old == Mode::Refuse) {
    ok = Listen();
  }
  if (mode != Mode::Hang) {
    // Their clients see the connection drop, as after a server restart.
    const QList<QTcpSocket*> hanging = std::exchange(hanging_, {});
    for (QTcpSocket* s : hanging) s->abort();
  }
  return ok;
}

bool DemoServer::ParseMode(const QString& word, Mode& mode) {
  static const std::pair<const char*, Mode> names[] = {
      {"normal", Mode::Normal}, {"ok", Mode::Normal},         {"fail", Mode::Fail},
      {"hang", Mode::Hang},     {"garbage", Mode::Garbage},   {"refuse", Mode::Refuse}};
  for (const auto& [name, m] : names) {
    if (word.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      mode = m;
      return true;
    }
  }
  return false;
}

QString DemoServer::ModeName(Mode mode) {
  switch (mode) {
    case Mode::Normal: return QStringLiteral("normal");
    case Mode::Fail: return QStringLiteral("fail");
    case Mode::Hang: return QStringLiteral("hang");
    case Mode::Garbage: return QStringLiteral("garbage");
    case Mode::Refuse: return QStringLiteral("refuse");
  }
  return QString();
}

Endpoints DemoServer::endpoints() const {
  const std::string base = "http://127.0.0.1:" + std::to_string(httpPort_);
  Endpoints e = ClassicEndpoints(base);
  // The radar products as the public services give them: map layers, composed.
  e.radar = MapLayerRadarTemplates(base + "/geoserver");
  e.timeServers.assign(7, HostPort{"127.0.0.1", daytimePort_});
  return e;
}

void DemoServer::OnHttpConnection() {
  while (QTcpSocket* socket = http_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // What the client has sent so far, and whether it was answered, live in the slot.
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket, request = QByteArray(), answered = false]() mutable {
              request += socket->readAll();
              if (request.size() > kMaxRequestBytes) {
                socket->abort();
                return;
              }
              if (request.contains("\r\n\r\n") && !answered) {
                answered = true;
                Answer(socket, request);
              }
            });
  }
}

void DemoServer::OnDaytimeConnection() {
  while (QTcpSocket* socket = daytime_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    ++served_;
    emit Served(QStringLiteral("daytime ") + ModeName(mode_));
    switch (mode_) {
      case Mode::Hang:
        Hold(socket);
        break;
      case Mode::Garbage:
        socket->write(Garbage());
        socket->disconnectFromHost();
        break;
      case Mode::Fail:
      case Mode::Refuse:
        socket->disconnectFromHost();
        break;
      case Mode::Normal:
        socket->write(Latin1(demo::DaytimeReply(demo::UtcNow())));
        socket->disconnectFromHost();
        break;
    }
  }
}

void DemoServer::Answer(QTcpSocket* socket, const QByteArray& request) {
  ++served_;
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  const QString line = QStringLiteral("http ") + ModeName(mode_) + QLatin1Char(' ') +
                       QString::fromLatin1(words.value(0)) + QLatin1Char(' ') +
                       QString::fromLatin1(words.value(1));
  if (mode_ == Mode::Hang) {
    Hold(socket);
    emit Served(line + QStringLiteral(" -"));
    return;
  }
  int status = 200;
  QByteArray contentType = "text/plain";
  QByteArray body;
  if (mode_ == Mode::Garbage) {
    body = Garbage();
    contentType = "application/octet-stream";
  } else if (mode_ == Mode::Fail) {
    status = 500;
    body = "<html><body><h1>500 Internal Server Error</h1></body></html>\n";
    contentType = "text/html";
  } else if (words.size() < 2 || words[0] != "GET") {
    status = 400;
    body = "bad request\n";
  } else {
    body = ReplyFor(QString::fromLatin1(words[1]), status, contentType);
  }
  static const QHash<int, QByteArray> reasons = {
      {200, "OK"}, {400, "Bad Request"}, {404, "Not Found"}, {500, "Internal Server Error"}};
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasons.value(status) +
                    "\r\nContent-Type: " + contentType +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
  socket->write(head + body);
  socket->disconnectFromHost();
  emit Served(line + QLatin1Char(' ') + QString::number(status));
}

void DemoServer::Hold(QTcpSocket* socket) {
  hanging_.append(socket);
  connect(socket, &QObject::destroyed, this, [this, socket] { hanging_.removeAll(socket); });
}

QByteArray DemoServer::ReplyFor(const QString& target, int& status, QByteArray& contentType) const {
  const QUrl url(target);
  const QString path = url.path();
  const QUrlQuery query(url);
  const demo::UtcTime now = demo::UtcNow();
  static const QRegularExpression obsFile("^/data/METAR/([^/]+)\\.1\\.txt$");
  static const QRegularExpression radar("^/radar/images/([^/]+)/SI\\.([^/]+)/latest\\.gif$");
  static const QRegularExpression layer("^/geoserver/[A-Za-z0-9_/]+/ows$");

  status = 200;
  if (auto m = obsFile.match(path); m.hasMatch() && IsStationId(m.captured(1))) {
    return Latin1(demo::ObservationFilePage(demo::SampleFor(m.captured(1).toUpper().toStdString()), now));
  }
  if (path == "/cgi-bin/mgetmetar.pl" && IsStationId(query.queryItemValue("cccc"))) {
    contentType = "text/html";
    const std::string id = query.queryItemValue("cccc").toUpper().toStdString();
    return Latin1(demo::ObservationQueryPage(demo::SampleFor(id), now));
  }
  if (path == "/api/data/metar" && IsStationId(query.queryItemValue("ids"))) {
    const std::string id = query.queryItemValue("ids").toUpper().toStdString();
    return Latin1(demo::ObservationHistoryPage(demo::SampleFor(id), now));
  }
  if (path == "/cgi-bin/mos/getmav.pl" && IsStationId(query.queryItemValue("sta"))) {
    contentType = "text/html";
    const std::string id = query.queryItemValue("sta").toUpper().toStdString();
    return Latin1(demo::GuidancePage(demo::SampleFor(id), now));
  }
  if (auto m = radar.match(path); m.hasMatch()) {
    for (size_t i = 0; i < kClassicRadarDirs.size(); ++i) {
      if (m.captured(1) != QLatin1String(kClassicRadarDirs[i])) continue;
      QFile gif(pictureFolder_ + "/radar-" + QString::number(i) + ".gif");
      if (gif.open(QIODevice::ReadOnly)) {
        contentType = "image/gif";
        return gif.readAll();
      }
    }
  }
  if (path == "/alerts/active") {
    // "point=lat,lon" as the alerts service takes it; outside the covered area the
    // service answers with an error, as the real one does.
    const QStringList point = query.queryItemValue("point").split(',');
    bool okLat = false, okLon = false;
    const double lat = point.value(0).toDouble(&okLat);
    const double lon = point.value(1).toDouble(&okLon);
    contentType = "application/geo+json";
    if (point.size() != 2 || !okLat || !okLon) {
      status = 400;
      contentType = "application/problem+json";
      return "{\"type\":\"https://alerts.invalid/problems/InvalidPoint\",\"status\":400}";
    }
    if (!serveAlerts_) return "{\"type\":\"FeatureCollection\",\"features\":[]}";
    if (!demo::DemoAlertsCover(lat, lon)) {
      status = 404;
      contentType = "application/problem+json";
      return "{\"type\":\"https://alerts.invalid/problems/NotFound\",\"status\":404}";
    }
    return Latin1(demo::AlertsReply(lat, lon, now));
  }
  if (layer.match(path).hasMatch()) {
    if (QueryValue(query, "REQUEST").compare("GetCapabilities", Qt::CaseInsensitive) == 0) {
      contentType = "application/vnd.ogc.wms_xml";
      return SampleCapabilities(path);
    }
    return SampleLayer(query, status, contentType);
  }
  status = 404;
  contentType = "text/html";
  return "<html><body><h1>404 Not Found</h1></body></html>\n";
}
