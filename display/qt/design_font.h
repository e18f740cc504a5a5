#pragma once
// The design's fonts.  The panel's design name "Comic Sans MS" is kept in code; a
// substitution maps it to the free look-alike Comic Neue on systems that lack it.
#include <QFont>

// Registers the substitutions once; safe to call repeatedly.  ComicFont calls it,
// so code that takes its fonts from ComicFont need not.
void InstallDesignFontSubstitutions();

// "Comic Sans MS" at the given point size (caption labels 9, value labels 12,
// the wind picture 8.25).
QFont ComicFont(qreal pointSize);

// The dialogs' controls font: 8 point "MS Sans Serif", else a look-alike sans-serif
// face (the controls were laid out for it).
QFont ControlsFont();
