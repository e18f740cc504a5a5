#include "net/qt/ucdl.h"

#include "config/settings.h"
#include "decode/text_rules.h"
#include "net/extract.h"
#include "net/qt/local_clock.h"
#include "net/qt/url_read.h"

namespace {

// Tags and stations are byte strings; Latin-1 keeps every byte as one character.
QString ToQ(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

ucDL::ucDL(UrlRead& reader, const Endpoints& endpoints, QObject* parent)
    : QObject(parent), reader_(&reader), endpoints_(&endpoints) {
  RandomizeShared(SecondsSinceMidnight());
  connect(reader_, &UrlRead::Completed, this, &ucDL::OnCompleted);
}

ucDL::ucDL(QObject* parent) : QObject(parent) {}

void ucDL::GetObs(std::string& station) {
  station = UpperAscii(station);
  if (!reader_ || !endpoints_ || !IsUsableStation(station)) return;
  const bool fileList = !station.empty() && station.front() == 'K';
  Begin(obs_, station, ObservationUrls(*endpoints_, station),
        fileList ? obsFileCursor_ : obsQueryCursor_);
}

void ucDL::GetGFS(std::string& station) {
  station = UpperAscii(station);
  if (station == kNoSite) return;  // no guidance station near the chosen one
  if (!reader_ || !endpoints_ || !IsUsableStation(station)) return;
  Begin(gfs_, station, GuidanceUrls(*endpoints_, station), guidanceCursor_);
}

void ucDL::Begin(Read& read, const std::string& station, std::vector<std::string> urls,
                 SourceCursor& cursor) {
  if (!read.tag.isEmpty()) reader_->Cancel(read.tag);
  read.tag.clear();
  read.station = station;
  read.urls = std::move(urls);
  read.cursor = &cursor;
  if (const std::optional<size_t> first = cursor.Begin(read.urls.size())) Try(read, *first);
}

void ucDL::Try(Read& read, size_t index) {
  read.tag = ToQ(MakeReadTag(read.prefix, read.station));
  reader_->Start(QString::fromUtf8(read.urls[index]), UrlRead::ResultKind::RawBytes, read.tag,
                 UrlRead::kResynchronize);
}

void ucDL::TryNext(Read& read) {
  if (const std::optional<size_t> next = read.cursor->Failed()) Try(read, *next);
}

void ucDL::OnCompleted(const QString& qtag, const UrlReadResult& result) {
  const QByteArray tagBytes = qtag.toLatin1();
  const std::string_view tag(tagBytes.constData(), static_cast<size_t>(tagBytes.size()));
  // The reader is shared with the clock and the radar: their completions are not ours.
  const std::optional<DeliveryKind> kind = ReadTagKind(tag);
  if (!kind) return;
  Read& read = *kind == DeliveryKind::Observation ? obs_ : gfs_;
  // Only the try outstanding goes on through the list; any other completion of the
  // kind is handled by its kind alone.
  const bool current = read.cursor && !read.tag.isEmpty() && qtag == read.tag;
  const std::optional<QByteArray> bytes = result.Bytes();
  if (!bytes) {  // a failed read leaves its tag set
    if (current) TryNext(read);
    return;
  }
  read.tag.clear();
  const std::optional<Delivery> delivery =
      ExtractDelivery(tag, std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
  if (!delivery) {
    if (current) TryNext(read);
    return;
  }
  if (current) read.cursor->Delivered();
  if (delivery->kind == DeliveryKind::Observation) {
    emit GotObsData(delivery->text);
  } else {
    emit GotGFSData(delivery->text);
  }
}
