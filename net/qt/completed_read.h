#pragma once
// A completed read as the status core takes it, from what the reader reported.  The
// reply bytes stay in the result: it must outlive the returned value.
#include <string>

#include "display/read_status.h"
#include "net/qt/url_read.h"

inline CompletedRead CompletedReadOf(SourceKind kind, std::string key, std::string url,
                                     std::string tag, const UrlReadResult& result, std::string at) {
  CompletedRead read;
  read.kind = kind;
  read.key = std::move(key);
  read.url = std::move(url);
  read.tag = std::move(tag);
  read.readOk = result.ok;
  read.error = result.error.toStdString();
  read.size = result.size;
  read.ms = result.elapsedMs;
  read.reply = std::string_view(result.bytes.constData(), static_cast<size_t>(result.bytes.size()));
  read.pictureWidth = result.picture.width();
  read.pictureHeight = result.picture.height();
  read.at = std::move(at);
  return read;
}
