// The 19 base pictures of the standard commands, drawn once as simple line
// pictures on a transparent 64 x 64 square, in the order of the default items.
#include "cmdbar/utilqv.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace cmdbar {

namespace {

void hoja(QPainter& p) {   // a sheet of paper with a folded corner
    QPainterPath h;
    h.moveTo(16, 6);
    h.lineTo(40, 6);
    h.lineTo(50, 16);
    h.lineTo(50, 58);
    h.lineTo(16, 58);
    h.closeSubpath();
    p.drawPath(h);
    p.drawPolyline(QPolygonF({{40, 6}, {40, 16}, {50, 16}}));
}

void dibuja(QPainter& p, int i) {
    switch (i) {
    case 0:   // new: a sheet with a plus
        hoja(p);
        p.drawLine(QPointF(33, 26), QPointF(33, 46));
        p.drawLine(QPointF(23, 36), QPointF(43, 36));
        break;
    case 1:   // delete: a bin
        p.drawLine(QPointF(12, 14), QPointF(52, 14));
        p.drawRect(QRectF(26, 7, 12, 7));
        p.drawPolygon(QPolygonF({{17, 14}, {47, 14}, {44, 58}, {20, 58}}));
        p.drawLine(QPointF(27, 24), QPointF(28, 50));
        p.drawLine(QPointF(37, 24), QPointF(36, 50));
        break;
    case 2:   // report: a sheet with lines
        hoja(p);
        for (int y : {26, 34, 42, 50})
            p.drawLine(QPointF(22, y), QPointF(44, y));
        break;
    case 3:   // search: a magnifier
        p.drawEllipse(QPointF(26, 26), 16, 16);
        p.drawLine(QPointF(38, 38), QPointF(56, 56));
        break;
    case 4:   // sheet: a grid
        p.drawRect(QRectF(8, 10, 48, 44));
        for (int y : {21, 32, 43})
            p.drawLine(QPointF(8, y), QPointF(56, y));
        for (int x : {24, 40})
            p.drawLine(QPointF(x, 10), QPointF(x, 54));
        break;
    case 5:   // cancel: a circle with a cross
        p.drawEllipse(QPointF(32, 32), 24, 24);
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
        break;
    case 6:   // save: a diskette
        p.drawPolygon(QPolygonF({{8, 8}, {48, 8}, {56, 16}, {56, 56}, {8, 56}}));
        p.drawRect(QRectF(18, 8, 24, 14));
        p.drawRect(QRectF(16, 34, 32, 22));
        break;
    case 7:   // close: a door with an arrow out
        p.drawPolyline(QPolygonF({{36, 16}, {36, 8}, {10, 8}, {10, 56}, {36, 56}, {36, 48}}));
        p.drawLine(QPointF(24, 32), QPointF(56, 32));
        p.drawPolyline(QPolygonF({{46, 22}, {56, 32}, {46, 42}}));
        break;
    case 8:   // customer: a person
        p.drawEllipse(QPointF(32, 20), 11, 11);
        p.drawArc(QRectF(12, 36, 40, 40), 0, 180 * 16);
        break;
    case 9:   // order: a clipboard with ticks
        p.drawRect(QRectF(12, 10, 40, 48));
        p.drawRect(QRectF(24, 5, 16, 9));
        p.drawPolyline(QPolygonF({{18, 30}, {22, 34}, {28, 26}}));
        p.drawLine(QPointF(32, 30), QPointF(46, 30));
        p.drawPolyline(QPolygonF({{18, 44}, {22, 48}, {28, 40}}));
        p.drawLine(QPointF(32, 44), QPointF(46, 44));
        break;
    case 10:   // delivery note: a lorry
        p.drawRect(QRectF(4, 18, 34, 26));
        p.drawPolyline(QPolygonF({{38, 26}, {50, 26}, {58, 36}, {58, 44}, {38, 44}}));
        p.drawEllipse(QPointF(16, 48), 5, 5);
        p.drawEllipse(QPointF(48, 48), 5, 5);
        break;
    case 11:   // cash: a till with a coin slot
        p.drawRect(QRectF(8, 28, 48, 26));
        p.drawRect(QRectF(18, 10, 28, 18));
        p.drawLine(QPointF(26, 41), QPointF(38, 41));
        break;
    case 12:   // business unit: a building
        p.drawRect(QRectF(14, 8, 36, 50));
        for (int y : {16, 28, 40})
            for (int x : {21, 37})
                p.drawRect(QRectF(x, y, 6, 6));
        break;
    case 13:   // import: an arrow into a tray
        p.drawLine(QPointF(32, 6), QPointF(32, 38));
        p.drawPolyline(QPolygonF({{22, 28}, {32, 38}, {42, 28}}));
        p.drawPolyline(QPolygonF({{8, 40}, {8, 56}, {56, 56}, {56, 40}}));
        break;
    case 14: {   // processing: a four-pointed spark
        QPainterPath s;
        s.moveTo(32, 6);
        s.quadTo(34, 30, 58, 32);
        s.quadTo(34, 34, 32, 58);
        s.quadTo(30, 34, 6, 32);
        s.quadTo(30, 30, 32, 6);
        p.drawPath(s);
        break;
    }
    case 15:   // screen: a monitor
        p.drawRect(QRectF(6, 10, 52, 34));
        p.drawLine(QPointF(32, 44), QPointF(32, 52));
        p.drawLine(QPointF(20, 54), QPointF(44, 54));
        break;
    case 16:   // printer
        p.drawRect(QRectF(18, 6, 28, 14));
        p.drawRect(QRectF(6, 20, 52, 24));
        p.drawRect(QRectF(18, 36, 28, 20));
        break;
    case 17:   // share: three joined nodes
        p.drawEllipse(QPointF(46, 14), 7, 7);
        p.drawEllipse(QPointF(16, 32), 7, 7);
        p.drawEllipse(QPointF(46, 50), 7, 7);
        p.drawLine(QPointF(22, 29), QPointF(40, 17));
        p.drawLine(QPointF(22, 35), QPointF(40, 47));
        break;
    case 18: {   // settings: a gear
        p.drawEllipse(QPointF(32, 32), 9, 9);
        QPainterPath g;
        for (int k = 0; k < 8; ++k) {
            const double a0 = (k * 45 - 10) * M_PI / 180, a1 = (k * 45 + 10) * M_PI / 180;
            const double a2 = (k * 45 + 35) * M_PI / 180;
            const QPointF p0(32 + 26 * std::cos(a0), 32 + 26 * std::sin(a0));
            if (k == 0)
                g.moveTo(p0);
            else
                g.lineTo(p0);
            g.lineTo(32 + 26 * std::cos(a1), 32 + 26 * std::sin(a1));
            g.lineTo(32 + 19 * std::cos(a1 + 0.1), 32 + 19 * std::sin(a1 + 0.1));
            g.lineTo(32 + 19 * std::cos(a2), 32 + 19 * std::sin(a2));
        }
        g.closeSubpath();
        p.drawPath(g);
        break;
    }
    default: break;
    }
}

} // namespace

const QImage& basePicture(int index) {
    static const std::array<QImage, 19> imagenes = [] {
        std::array<QImage, 19> out;
        for (int i = 0; i < 19; ++i) {
            QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(232, 232, 232), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            dibuja(p, i);
            out[size_t(i)] = img;
        }
        return out;
    }();
    static const QImage vacia;
    return index >= 0 && index < 19 ? imagenes[size_t(index)] : vacia;
}

} // namespace cmdbar
