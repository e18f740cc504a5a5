#pragma once
// A bordered picture box with a white ground: a picture taken from a picture list,
// with a drawing layer on top of it (the way a drawn mark covers the picture until
// it is erased).
#include <QFrame>
#include <QPixmap>
#include <QString>

class PictureBox : public QFrame {
  Q_OBJECT
 public:
  // border: width of the sunken frame around the drawing area.
  explicit PictureBox(QWidget* parent = nullptr, int border = 2);

  // Sets the picture shown under the drawing layer; key names it (may be empty).
  // A new picture also clears the drawing layer.
  void SetPicture(const QPixmap& picture, const QString& key);
  const QPixmap& picture() const { return picture_; }
  const QString& pictureKey() const { return pictureKey_; }

  // The drawing layer: drawn at the top-left of the drawing area, over the picture.
  void SetDrawing(const QPixmap& drawing);
  // Erases what was drawn; the picture stays.
  void ClearDrawing();
  const QPixmap& drawing() const { return drawing_; }
  bool hasDrawing() const { return !drawing_.isNull(); }

  // The drawing area's size (widget size less the border).
  QSize areaSize() const { return contentsRect().size(); }

  // What the box shows: white ground, picture, drawing.
  QImage Rendered() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QString pictureKey_;
  QPixmap drawing_;
};

// The white "Missing" mark of the sky picture: the whole area white, the text
// "Missing" with its top-left corner at (0, 0); drawn for a screen of the given pixel ratio.
QPixmap MissingMark(QSize area, const QFont& font, qreal ratio = 1.0);
