#include "app/qt/app_icon.h"

#include <QApplication>
#include <QPixmap>
#include <QString>

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : kApplicationIconSizes) {
    const QString path = QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png")
                             .arg(size)
                             .arg(QLatin1String(kApplicationId));
    QPixmap picture(path);
    if (!picture.isNull()) icon.addPixmap(picture);
  }
  return icon;
}

void SetApplicationIcon() { QApplication::setWindowIcon(ApplicationIcon()); }
