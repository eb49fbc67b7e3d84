/*
 * Paints small icons and language flags with QPainter. The icon functions start from a transparent
 * canvas, switch on antialiasing through prepare and draw from back to front, so later shapes
 * cover earlier ones. Their coordinates are fixed pixels, so a change of Size would not scale the
 * drawings with it.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace
{
constexpr int Size = 24;

QPixmap canvas(int w = Size, int h = Size)
{
    QPixmap pixmap(w, h);
    // A new pixmap has undefined pixels; this clears them and gives the icon its transparent
    // surround.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPainter &prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    return p;
}
}

namespace Glyphs
{
QIcon disc()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    // Same centre and radius as the ellipse below, so the last colour stop falls exactly on the
    // disc's rim.
    QRadialGradient gradient(12, 12, 11);
    gradient.setColorAt(0.0, QColor(235, 235, 245));
    gradient.setColorAt(0.6, QColor(170, 190, 230));
    gradient.setColorAt(1.0, QColor(120, 140, 200));
    p.setPen(QPen(QColor(60, 70, 110), 1));
    p.setBrush(gradient);
    p.drawEllipse(QPointF(12, 12), 11, 11);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPointF(12, 12), 3, 3);
    return QIcon(pm);
}

QIcon play()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(20, 90, 20), 1));
    p.setBrush(QColor(50, 170, 60));
    // The corners' mean x is (6 + 21 + 6) / 3 = 11, so the triangle looks centred although its box
    // sits to the right.
    p.drawPolygon(QPolygonF({ QPointF(6, 3), QPointF(21, 12), QPointF(6, 21) }));
    return QIcon(pm);
}

QIcon pause()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(20, 60, 120), 1));
    p.setBrush(QColor(60, 120, 200));
    // The bars cover x 5 to 10 and 14 to 19, which leaves 5 pixels at either side and 4 between
    // them.
    p.drawRoundedRect(QRectF(5, 3, 5, 18), 1, 1);
    p.drawRoundedRect(QRectF(14, 3, 5, 18), 1, 1);
    return QIcon(pm);
}

QIcon stop()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(120, 30, 30), 1));
    p.setBrush(QColor(200, 60, 60));
    p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
    return QIcon(pm);
}

QIcon snapshot()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(2, 7, 20, 14), 2, 2);
    // Reaches from y 4 to 8, one pixel into the body that starts at 7, so no gap shows between
    // them.
    p.drawRect(QRectF(8, 4, 8, 4));
    p.setBrush(QColor(180, 210, 250));
    p.drawEllipse(QPointF(12, 14), 5, 5);
    p.setBrush(QColor(250, 220, 80));
    p.drawRect(QRectF(17, 9, 3, 2));
    return QIcon(pm);
}

QIcon options()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    QPainterPath gear;
    const QPointF c(12, 12);
    // Eight teeth, 45 degrees apart. save and restore keep the translation and rotation of one
    // tooth from adding to the next. A tooth spans 6 to 11 pixels from the centre; the circle of
    // radius 7.5 drawn afterwards covers its inner end.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        p.drawRect(QRectF(-2, -11, 4, 5));
        p.restore();
    }
    p.setPen(QPen(QColor(60, 60, 70), 1));
    p.setBrush(QColor(150, 150, 160));
    p.drawEllipse(c, 7.5, 7.5);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(c, 3, 3);
    return QIcon(pm);
}

QIcon fit()
{
    QPixmap pm = canvas(16, 16);
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    // Runs from 2.5 to 13.5, so its centre is 8, where the two strokes below cross. No brush is
    // set, so the inside stays transparent.
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setPen(QPen(QColor(40, 100, 200), 1.5));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
    return QIcon(pm);
}

QPixmap flag(const QString &language)
{
    // Starts with undefined pixels: a branch for a new language has to paint the whole 18 x 12
    // area, as the existing ones do.
    QPixmap pm(18, 12);
    // Exact names only: a file "english.lng" gets no flag.
    const QString &name = language;
    QPainter p(&pm);
    if (name == QLatin1String("English")) {
        p.fillRect(pm.rect(), QColor(1, 33, 105));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(0, 0, 18, 12);
        p.drawLine(0, 12, 18, 0);
        p.setPen(QPen(QColor(200, 16, 46), 1));
        p.drawLine(0, 0, 18, 12);
        p.drawLine(0, 12, 18, 0);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The upright cross goes over the diagonals, without antialiasing for sharp edges. White
        // covers columns 7 to 10 and red 8 to 9, leaving one white pixel on either side; the rows
        // work the same way.
        p.fillRect(QRect(7, 0, 4, 12), Qt::white);
        p.fillRect(QRect(0, 4, 18, 4), Qt::white);
        p.fillRect(QRect(8, 0, 2, 12), QColor(200, 16, 46));
        p.fillRect(QRect(0, 5, 18, 2), QColor(200, 16, 46));
    } else if (name == QLatin1String("Russian")) {
        p.fillRect(QRect(0, 0, 18, 4), Qt::white);
        p.fillRect(QRect(0, 4, 18, 4), QColor(0, 57, 166));
        p.fillRect(QRect(0, 8, 18, 4), QColor(213, 43, 30));
    } else if (name == QLatin1String("German")) {
        p.fillRect(QRect(0, 0, 18, 4), Qt::black);
        p.fillRect(QRect(0, 4, 18, 4), QColor(221, 0, 0));
        p.fillRect(QRect(0, 8, 18, 4), QColor(255, 206, 0));
    } else if (name == QLatin1String("Arabic")) {
        // A neutral green field with a white crescent: no single country's flag.
        p.fillRect(pm.rect(), QColor(0, 122, 61));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9, 6), 4, 4);
        // The field's green over the white disc leaves the crescent: white begins at x = 5, green
        // at 7.1, so about two pixels remain at the left.
        p.setBrush(QColor(0, 122, 61));
        p.drawEllipse(QPointF(10.5, 5.2), 3.4, 3.4);
    } else {
        p.end();
        // Not pm, whose pixels nothing has painted on this path.
        return QPixmap();
    }
    p.setPen(QColor(80, 80, 80));
    // The Arabic branch leaves a green brush set, which would fill the frame and hide the
    // crescent.
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel outline covers one pixel more than the rectangle's width and height; 17 x 11
    // puts the right and bottom edges on the last column and row.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}
}
