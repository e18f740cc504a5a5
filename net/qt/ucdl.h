#pragma once
// The observation and guidance downloader: one observation read and one guidance
// read outstanding at most; the wanted text is cut out of each reply and handed on
// as GotObsData / GotGFSData.  Failures are silent.  An endpoint with several
// templates is read template after template (the core's SourceCursor chooses) until
// one delivers; each try is a new read with a new tag, started when the last ended.
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.h"
#include "net/extract.h"

class UrlRead;
struct UrlReadResult;

class ucDL : public QObject {
  Q_OBJECT
 public:
  ucDL(UrlRead& reader, const Endpoints& endpoints, QObject* parent = nullptr);

  // Both upper-case the caller's text in place (it is the settings field).
  virtual void GetObs(std::string& station);
  virtual void GetGFS(std::string& station);

  const QString& PendingObsTag() const { return obs_.tag; }
  const QString& PendingGfsTag() const { return gfs_.tag; }

 signals:
  void GotObsData(const std::string& text);
  void GotGFSData(const std::string& text);

 protected:
  // For recording stand-ins in tests.
  explicit ucDL(QObject* parent);

 private:
  // One kind's read over its list of URLs.
  struct Read {
    std::string prefix;      // "obs-" or "gfs-"
    QString tag;             // the try outstanding; "" when none
    std::string station;
    std::vector<std::string> urls;
    SourceCursor* cursor = nullptr;
  };

  void Begin(Read& read, const std::string& station, std::vector<std::string> urls, SourceCursor& cursor);
  void Try(Read& read, size_t index);
  void TryNext(Read& read);
  void OnCompleted(const QString& tag, const UrlReadResult& result);

  UrlRead* reader_ = nullptr;
  const Endpoints* endpoints_ = nullptr;
  Read obs_{"obs-", {}, {}, {}, nullptr};
  Read gfs_{"gfs-", {}, {}, {}, nullptr};
  // Per list: the template that delivered last.
  SourceCursor obsFileCursor_, obsQueryCursor_, guidanceCursor_;
};
