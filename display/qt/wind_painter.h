#pragma once
// Draws the wind part of the panel model on the 133 x 133 drawing area of the wind
// picture: white ground, black one-pixel arrow lines, texts centred on x = 66.
#include <QFont>
#include <QFontMetricsF>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include "display/panel.h"

inline constexpr int kWindAreaSize = 133;

// Top-left corner of a wind text: x = 66 - w / 2; the top line has its top at y = 0,
// the gust line its top at y = 132 - h so that it ends on the last row.
QPointF WindTextTopLeft(const QString& text, const QFontMetricsF& metrics, bool gustLine);

// Repaints area (expected 133 x 133 at its device pixel ratio) from nothing; lines
// are one pixel wide at ratio 1 and keep their look on scaled screens.
void PaintWind(QPixmap& area, const WindDrawing& wind, const QFont& font);

// A fresh 133 x 133 picture of the wind drawing, for a screen of the given pixel ratio.
QPixmap WindPicture(const WindDrawing& wind, const QFont& font, qreal ratio = 1.0);
