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
  if (!reader_ || !endpoints_) return;
  if (!pendingObsTag_.isEmpty()) reader_->Cancel(pendingObsTag_);
  pendingObsTag_ = ToQ(MakeReadTag("obs-", station));
  reader_->Start(QString::fromUtf8(ObservationUrl(*endpoints_, station)), UrlRead::ResultKind::RawBytes,
                 pendingObsTag_, UrlRead::kResynchronize);
}

void ucDL::GetGFS(std::string& station) {
  station = UpperAscii(station);
  if (station == kNoSite) return;  // no guidance station near the chosen one
  if (!reader_ || !endpoints_) return;
  if (!pendingGfsTag_.isEmpty()) reader_->Cancel(pendingGfsTag_);
  pendingGfsTag_ = ToQ(MakeReadTag("gfs-", station));
  reader_->Start(QString::fromUtf8(GuidanceUrl(*endpoints_, station)), UrlRead::ResultKind::RawBytes,
                 pendingGfsTag_, UrlRead::kResynchronize);
}

void ucDL::OnCompleted(const QString& qtag, const UrlReadResult& result) {
  const QByteArray tagBytes = qtag.toLatin1();
  const std::string_view tag(tagBytes.constData(), static_cast<size_t>(tagBytes.size()));
  // The reader is shared with the clock and the radar: their completions are not ours.
  const std::optional<DeliveryKind> kind = ReadTagKind(tag);
  if (!kind) return;
  const std::optional<QByteArray> bytes = result.Bytes();
  if (!bytes) return;  // a failed read leaves its tag set
  (*kind == DeliveryKind::Observation ? pendingObsTag_ : pendingGfsTag_).clear();
  const std::optional<Delivery> delivery =
      ExtractDelivery(tag, std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
  if (!delivery) return;
  if (delivery->kind == DeliveryKind::Observation) {
    emit GotObsData(delivery->text);
  } else {
    emit GotGFSData(delivery->text);
  }
}
