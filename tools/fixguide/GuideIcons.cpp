#include "tools/fixguide/GuideIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace fixguide {

namespace {

// Icon 128: a sheet-fed scanner seen from the front, a sheet in its chute.
QPixmap ScannerPicture(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(245, 245, 245));
    g.drawRect(QRectF(10 * s, 2 * s, 12 * s, 14 * s));  // the sheet
    g.setPen(QPen(QColor(120, 120, 120), s));
    for (int y = 5; y <= 11; y += 3) g.drawLine(QPointF(12 * s, y * s), QPointF(20 * s, y * s));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 90, 160));
    g.drawRoundedRect(QRectF(3 * s, 13 * s, 26 * s, 14 * s), 3 * s, 3 * s);  // the body
    g.setBrush(QColor(20, 40, 80));
    g.drawRect(QRectF(7 * s, 15 * s, 18 * s, 2 * s));  // the feed slot
    g.setBrush(QColor(120, 220, 120));
    g.drawEllipse(QRectF(23 * s, 21 * s, 3 * s, 3 * s));  // the lamp
    return p;
}

// Icon 129: a red disc with a white cross.
QPixmap ErrorPicture(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 30, 30));
    g.drawEllipse(QRectF(2 * s, 2 * s, 28 * s, 28 * s));
    g.setPen(QPen(Qt::white, 4 * s, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(11 * s, 11 * s), QPointF(21 * s, 21 * s));
    g.drawLine(QPointF(21 * s, 11 * s), QPointF(11 * s, 21 * s));
    return p;
}

}  // namespace

QIcon GuideIcon(int id) {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(id == 129 ? ErrorPicture(size) : ScannerPicture(size));
    return icon;
}

QPixmap GuideBitmap(int id) {
    // 157: the close button, 13 by 11 pixels: a raised face with a cross.
    QPixmap p(13, 11);
    p.fill(QColor(212, 208, 200));
    QPainter g(&p);
    if (id == 157) {
        g.setPen(Qt::white);
        g.drawLine(0, 0, 12, 0);
        g.drawLine(0, 0, 0, 10);
        g.setPen(QColor(64, 64, 64));
        g.drawLine(12, 0, 12, 10);
        g.drawLine(0, 10, 12, 10);
        g.setPen(Qt::black);
        for (int i = 0; i < 5; ++i) {
            g.drawPoint(4 + i, 3 + i);
            g.drawPoint(5 + i, 3 + i);
            g.drawPoint(8 - i, 3 + i);
            g.drawPoint(9 - i, 3 + i);
        }
    } else {
        // 158 and 159: the pin button's two faces (loaded, not drawn).
        g.setPen(Qt::black);
        g.drawLine(3, 5, 9, 5);
        if (id == 159) g.drawLine(6, 2, 6, 8);
    }
    return p;
}

QIcon NoIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return QIcon(p);
}

}  // namespace fixguide
