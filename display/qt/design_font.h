#pragma once
// The panel's font.  The design name "Comic Sans MS" is kept in code; a
// substitution maps it to the free look-alike Comic Neue on systems that lack it.
#include <QFont>

// Registers the substitutions once; safe to call repeatedly.  ComicFont calls it,
// so code that takes its fonts from ComicFont need not.
void InstallDesignFontSubstitutions();

// "Comic Sans MS" at the given point size (caption labels 9, value labels 12,
// the wind picture 8.25).
QFont ComicFont(qreal pointSize);
