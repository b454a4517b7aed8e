// The program's icon, drawn in code: a blue disc with a white ring around a
// white standing figure, at 16 to 256 pixels. The build draws the
// installed icons (PNG and SVG) with the same painter.
#pragma once
#include <QIcon>
#include <QImage>

class QPainter;

// Draws the icon into the square (0, 0, side, side) of any paint device.
void PaintAppIcon(QPainter& p, int side);
QImage DrawAppIcon(int side);
QIcon AppIcon();
