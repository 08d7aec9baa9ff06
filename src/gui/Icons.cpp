/*
 * Draws each kind of icon with QPainter on a 32-unit square and scales that square to the pixel
 * size asked for, so one drawing serves every size. Small helpers each draw one picture, and some
 * are layered: reports draws over sheet, and the open, read and send icons add an arrow over
 * another picture. draw() maps each IconKind to its helpers, and render() prepares a transparent
 * pixmap and a scaled painter for it. programIcon gathers five rendered sizes into one QIcon, and
 * programIconPng encodes the Program picture as PNG bytes.
 */
#include "gui/Icons.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace zelny {

namespace {

// The shared outline colour for the page, the chart axis and the code card.
const QColor Outline(60, 60, 70);

// The back, with its tab, is drawn first; the lighter front polygon is drawn over it and hides its
// lower part, from y 15 down to the shared bottom edge at 26.
void folder(QPainter& p) {
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(236, 190, 70));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14, 11);
    back.lineTo(27, 11);
    back.lineTo(27, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 214, 110));
    QPolygonF front({QPointF(6, 15), QPointF(30, 15), QPointF(27, 26), QPointF(3, 26)});
    p.drawPolygon(front);
}

// d is the unit vector from the start to the tip and n is perpendicular to it; each barb runs back
// 5 units along d and 4 to one side. For the open icon, from (20,13) to (26,3), d is about
// (0.51,-0.86) and the barbs end near (26.9,9.4) and (20.0,5.2).
void arrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 5 + n * 4);
    p.drawLine(to, to - d * 5 - n * 4);
}

// The body has its top-right corner cut off, then the shutter, its slot and the label are drawn
// over it; the loop draws label lines at y 20 and 23 only.
void floppy(QPainter& p) {
    p.setPen(QPen(QColor(30, 60, 120), 1.2));
    p.setBrush(QColor(60, 110, 190));
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(25, 4);
    body.lineTo(28, 7);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(235, 240, 248));
    p.drawRect(QRectF(8, 4, 14, 9));
    p.setBrush(QColor(60, 110, 190));
    p.drawRect(QRectF(17, 5.5, 3, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 17, 18, 11));
    p.setPen(QPen(QColor(170, 180, 200), 1));
    for (int y = 20; y <= 25; y += 3)
        p.drawLine(QPointF(9, y), QPointF(23, y));
}

// A page with a folded top-right corner; the two lines draw the fold. The reports picture draws
// over it.
void sheet(QPainter& p) {
    p.setPen(QPen(Outline, 1.2));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(6, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(6, 29);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// Bars have no outline and sit on y 26, so each top is 26 minus its height; the middle bar spans x
// 14.5 to 18.5 and y 14 to 26.
void reports(QPainter& p) {
    sheet(p);
    p.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(70, 140, 210), QColor(90, 170, 90), QColor(220, 130, 50)};
    const double heights[] = {7, 12, 9};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        p.drawRect(QRectF(9 + i * 5.5, 26 - heights[i], 4, heights[i]));
    }
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(9, 8), QPointF(18, 8));
    p.drawLine(QPointF(9, 11), QPointF(22, 11));
}

// A line of sales over an axis, for the sales history.
void history(QPainter& p) {
    p.setPen(QPen(Outline, 1.4));
    p.drawLine(QPointF(4, 4), QPointF(4, 28));
    p.drawLine(QPointF(4, 28), QPointF(29, 28));
    p.setPen(Qt::NoPen);
    // The bars stand on y 27, just above the axis at 28; the last one is at x 24.6 and reaches up
    // to y 9.
    const double heights[] = {6, 10, 8, 14, 18};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(150, 190, 230));
        p.drawRect(QRectF(7 + i * 4.4, 27 - heights[i], 3.2, heights[i]));
    }
    // Round caps and joins keep the corners of the thick trend line smooth.
    p.setPen(QPen(QColor(210, 70, 50), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF line[] = {QPointF(7, 17), QPointF(13, 13), QPointF(18, 15), QPointF(23, 9), QPointF(28, 4)};
    p.drawPolyline(line, 5);
}

// Three cards, each 4 units right of and 6 below the one before, drawn in order so later cards
// cover earlier ones; each border is a darker shade of its fill.
void groups(QPainter& p) {
    const QColor colours[] = {QColor(220, 90, 80), QColor(90, 160, 220), QColor(110, 180, 90)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(colours[i].darker(150), 1.2));
        p.setBrush(colours[i]);
        const double x = 4 + i * 4, y = 4 + i * 6;
        p.drawRoundedRect(QRectF(x, y, 20, 11), 2, 2);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(x + 4, y + 5.5), QPointF(x + 14, y + 5.5));
    }
}

void codes(QPainter& p) {
    p.setPen(QPen(Outline, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 6, 26, 20), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    const double widths[] = {1.5, 1, 2.5, 1, 1, 2, 1.5, 1, 2.5, 1, 1.5};
    // x advances by each bar's width plus a 0.8 gap, so bars are laid side by side from x 6.
    double x = 6;
    for (int i = 0; i < 11; ++i) {
        p.drawRect(QRectF(x, 9, widths[i], 12));
        x += widths[i] + 0.8;
    }
    p.setPen(QPen(QColor(25, 25, 25), 1));
    p.drawLine(QPointF(6, 23.5), QPointF(26, 23.5));
}

// The outline is symmetric about x 16: cubic curves form the shoulders and the rounded bottom
// corners, and a label with one line is drawn across it.
void bottle(QPainter& p) {
    p.setPen(QPen(QColor(30, 90, 40), 1.2));
    p.setBrush(QColor(70, 160, 80));
    QPainterPath b;
    b.moveTo(13, 2);
    b.lineTo(19, 2);
    b.lineTo(19, 9);
    b.cubicTo(24, 11, 24, 13, 24, 16);
    b.lineTo(24, 28);
    b.cubicTo(24, 29.5, 23, 30, 22, 30);
    b.lineTo(10, 30);
    b.cubicTo(9, 30, 8, 29.5, 8, 28);
    b.lineTo(8, 16);
    b.cubicTo(8, 13, 8, 11, 13, 9);
    b.closeSubpath();
    p.drawPath(b);
    p.setBrush(QColor(240, 240, 230));
    p.drawRect(QRectF(10, 17, 12, 7));
    p.setPen(QPen(QColor(30, 90, 40), 1.4));
    p.drawLine(QPointF(12, 20.5), QPointF(20, 20.5));
}

// The dot and the bar are both centred on x 16, the middle of the circle.
void about(QPainter& p) {
    p.setPen(QPen(QColor(30, 70, 140), 1.2));
    p.setBrush(QColor(60, 120, 210));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14.2, 7.5, 3.6, 3.6));
    p.drawRoundedRect(QRectF(14.4, 13, 3.2, 12), 1, 1);
}

void serialPlug(QPainter& p) {
    // A serial connector with its cable.
    p.setPen(QPen(QColor(80, 80, 90), 2.5, Qt::SolidLine, Qt::RoundCap));
    // No brush, so the cable's curve is only stroked and not filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(16, 21);
    cable.cubicTo(16, 27, 24, 25, 28, 30);
    p.drawPath(cable);
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(QColor(170, 175, 185));
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(29, 6), QPointF(25, 18), QPointF(7, 18)}));
    p.setBrush(QColor(60, 60, 70));
    p.setPen(Qt::NoPen);
    // Five pins on the upper row from x 8 to 24, and four on the lower row from x 10 to 22, offset
    // by half a step.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(8 + i * 4, 10), 1.2, 1.2);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(10 + i * 4, 14), 1.2, 1.2);
}

void register_(QPainter& p) {
    // A cash register: display on top, keys, drawer.
    p.setPen(QPen(QColor(60, 60, 70), 1.2));
    p.setBrush(QColor(90, 95, 110));
    p.drawRect(QRectF(17, 3, 10, 6));
    p.setBrush(QColor(120, 220, 130));
    p.drawRect(QRectF(18.5, 4.5, 7, 3));
    p.setBrush(QColor(200, 205, 215));
    p.drawPolygon(QPolygonF({QPointF(6, 12), QPointF(27, 9), QPointF(29, 22), QPointF(3, 22)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 75, 90));
    // Two rows of five keys; the second row sits 3.5 units lower and 0.5 further right.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            p.drawRect(QRectF(7 + c * 4 + r * 0.5, 14 + r * 3.5, 2.6, 2));
    p.setPen(QPen(QColor(60, 60, 70), 1.2));
    p.setBrush(QColor(150, 155, 170));
    // The drawer starts at y 22, where the body ends, and is drawn after it so it covers that
    // edge.
    p.drawRect(QRectF(3, 22, 26, 7));
    p.drawLine(QPointF(13, 25.5), QPointF(19, 25.5));
}

// Connect and disconnect share this shape and differ only in the colour passed in.
void handset(QPainter& p, QColor colour) {
    p.setPen(QPen(colour.darker(160), 1.2));
    p.setBrush(colour);
    QPainterPath h;
    h.moveTo(6, 5);
    h.cubicTo(3, 9, 8, 21, 14, 25);
    h.cubicTo(19, 29, 24, 29, 27, 26);
    h.lineTo(22, 20);
    h.lineTo(18, 22);
    h.cubicTo(15, 20, 12, 17, 10, 13);
    h.lineTo(12, 9);
    h.closeSubpath();
    p.drawPath(h);
}

void modem(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 70), 1.2));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(2, 14, 28, 12), 3, 3);
    p.setPen(Qt::NoPen);
    const QColor lights[] = {QColor(80, 200, 90), QColor(80, 200, 90), QColor(230, 170, 40),
                             QColor(220, 70, 60)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(8 + i * 5, 20), 1.6, 1.6);
    }
    p.setPen(QPen(QColor(60, 60, 70), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 14), QPointF(27, 4));
}

// Configuration and Program both show the register; read and send put a downward or upward arrow
// over its left side. A value outside these cases draws nothing and leaves the pixmap transparent.
void draw(QPainter& p, IconKind kind) {
    switch (kind) {
    case IconKind::Open:
        folder(p);
        arrow(p, QPointF(20, 13), QPointF(26, 3), QColor(40, 130, 60));
        break;
    case IconKind::Save:
        floppy(p);
        break;
    case IconKind::Reports:
        reports(p);
        break;
    case IconKind::History:
        history(p);
        break;
    case IconKind::Groups:
        groups(p);
        break;
    case IconKind::Codes:
        codes(p);
        break;
    case IconKind::Deposits:
        bottle(p);
        break;
    case IconKind::About:
        about(p);
        break;
    case IconKind::Settings:
        serialPlug(p);
        break;
    case IconKind::Configuration:
    case IconKind::Program:
        register_(p);
        break;
    case IconKind::Connect:
        handset(p, QColor(70, 170, 80));
        break;
    case IconKind::Disconnect:
        handset(p, QColor(210, 70, 60));
        break;
    case IconKind::Modem:
        modem(p);
        break;
    case IconKind::Read:
        register_(p);
        arrow(p, QPointF(8, 3), QPointF(8, 14), QColor(40, 130, 60));
        break;
    case IconKind::Send:
        register_(p);
        arrow(p, QPointF(8, 14), QPointF(8, 2), QColor(200, 90, 30));
        break;
    }
}

// The pixmap is cleared to transparent, then scaled by size/32 so the 32-unit drawings fill it; at
// size 16 the scale is 0.5.
QPixmap render(IconKind kind, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p, kind);
    return pixmap;
}

} // namespace

QIcon programIcon(IconKind kind) {
    QIcon icon;
    // Five sizes are added so the icon has a drawn pixmap close to each size it is shown at.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(render(kind, size));
    return icon;
}

QByteArray programIconPng(int size) {
    QByteArray data;
    // The PNG is written through a QBuffer straight into the returned byte array.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    render(IconKind::Program, size).toImage().save(&buffer, "PNG");
    return data;
}

} // namespace zelny
