#include "app/qt/open_link.h"

#include <QDesktopServices>
#include <QMessageBox>

#include "app/links.h"
#include "app/qt/messages.h"

QUrl LinkUrl(const std::string& link) {
  const QString text = QString::fromStdString(link);
  const QString filePrefix = QStringLiteral("file://");
  if (text.startsWith(filePrefix, Qt::CaseInsensitive)) {
    const QString path = text.mid(filePrefix.size());
    if (path.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(path);
  }
  return QUrl(text, QUrl::TolerantMode);
}

bool OpenLink(const std::string& link, QWidget* parent) {
  const std::string tagged = TagLink(link);
  bool opened = false;
  if (IsOpenableLink(tagged)) {
    const QUrl url = LinkUrl(tagged);
    opened = url.isValid() && QDesktopServices::openUrl(url);
  }
  if (!opened) {
    ShowMessage(QMessageBox::Warning, QStringLiteral("ERROR"),
                QString::fromStdString(OpenLinkErrorText(tagged)), parent);
  }
  return opened;
}
