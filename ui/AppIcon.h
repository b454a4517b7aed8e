// The program's icon, drawn in code: a blue disc with a white ring around a
// white standing figure, at 16, 24, 32 and 48 pixels.
#pragma once
#include <QIcon>
#include <QImage>

QImage DrawAppIcon(int side);
QIcon AppIcon();
