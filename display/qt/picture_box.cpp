#include "display/qt/picture_box.h"

#include <QFontMetricsF>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent, int border) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(border);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void PictureBox::SetPicture(const QPixmap& picture, const QString& key) {
  picture_ = picture;
  pictureKey_ = key;
  drawing_ = QPixmap();
  update();
}

void PictureBox::SetDrawing(const QPixmap& drawing) {
  drawing_ = drawing;
  update();
}

void PictureBox::ClearDrawing() {
  if (drawing_.isNull()) return;
  drawing_ = QPixmap();
  update();
}

QImage PictureBox::Rendered() const {
  QImage image(areaSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
  if (!drawing_.isNull()) painter.drawPixmap(0, 0, drawing_);
  return image;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setClipRect(area);
  if (!picture_.isNull()) painter.drawPixmap(area.topLeft(), picture_);
  if (!drawing_.isNull()) painter.drawPixmap(area.topLeft(), drawing_);
}

QPixmap MissingMark(QSize area, const QFont& font, qreal ratio) {
  QPixmap mark(area * ratio);
  mark.setDevicePixelRatio(ratio);
  mark.fill(Qt::white);
  QPainter painter(&mark);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetricsF metrics(font, &mark);
  painter.drawText(QPointF(0, metrics.ascent()), QStringLiteral("Missing"));
  return mark;
}
