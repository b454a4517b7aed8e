#include "ui/common/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void PaintAppIcon(QPainter& p, int side) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 48.0, side / 48.0);  // drawn on a 48-unit grid

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QRectF(1, 1, 46, 46));

    // White ring, thicker at small sizes so it stays visible.
    const double ringPen = side <= 16 ? 4.5 : side <= 24 ? 3.6 : 3.0;
    p.setPen(QPen(Qt::white, ringPen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7, 7, 34, 34));

    // The figure: head, then a body with arms down and two legs.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(20.5, 11, 7, 7));
    QPainterPath body;
    body.moveTo(18, 20);
    body.lineTo(30, 20);
    body.lineTo(32, 30);   // right arm
    body.lineTo(29.5, 30);
    body.lineTo(28.5, 25);
    body.lineTo(28, 37);   // right leg
    body.lineTo(25, 37);
    body.lineTo(24, 29);
    body.lineTo(23, 37);   // left leg
    body.lineTo(20, 37);
    body.lineTo(19.5, 25);
    body.lineTo(18.5, 30);
    body.lineTo(16, 30);   // left arm
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

QImage DrawAppIcon(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintAppIcon(p, side);
    return img;
}

QIcon AppIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(DrawAppIcon(side)));
    return icon;
}
