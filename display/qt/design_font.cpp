#include "display/qt/design_font.h"

#include <QStringList>

void InstallDesignFontSubstitutions() {
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue", "Comic Sans", "Comic Relief"});
}

QFont ComicFont(qreal pointSize) {
  InstallDesignFontSubstitutions();
  QFont font("Comic Sans MS");
  font.setPointSizeF(pointSize);
  return font;
}
