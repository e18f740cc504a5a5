#include "display/qt/design_font.h"

#include <QStringList>

void InstallDesignFontSubstitutions() {
  static const bool done = [] {
    QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue", "Comic Sans", "Comic Relief"});
    return true;
  }();
  (void)done;
}

QFont ComicFont(qreal pointSize) {
  InstallDesignFontSubstitutions();
  QFont font("Comic Sans MS");
  font.setPointSizeF(pointSize);
  return font;
}

QFont ControlsFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}
