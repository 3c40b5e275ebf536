#ifndef ZELM_COORDINATES_H
#define ZELM_COORDINATES_H

#include <QPointF>
#include <QRect>
#include <QTransform>
#include <cmath>

// Canvas coordinates are doubles that the document and the canvases often
// truncate to int. Values read from a file may be anything ("nan", "1e300"),
// and truncating those is undefined; every such value goes through here.
namespace Coordinates {

inline constexpr double Limit = 1e7;

// A finite value within +-Limit: NaN becomes 0, the rest is clamped.
inline double sane(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? 0.0 : (v > 0 ? Limit : -Limit);
    return v < -Limit ? -Limit : (v > Limit ? Limit : v);
}

// Truncated toward zero, safely.
inline int trunc(double v)
{
    return int(sane(v));
}

// An angle read from a file is kept as read (450 stays 450); only a
// non-finite one is replaced, and turns nothing.
inline double saneAngle(double degrees)
{
    return std::isfinite(degrees) ? degrees : 0.0;
}

// The bounding rectangle of (0, 0)-(w, h) turned by degrees (clockwise on
// the screen), from its four turned corners rounded one by one.
// QTransform::mapRect(QRect) treats the far edges as exclusive, which
// shifts turned rectangles by one.
inline QRect turnedRect(int w, int h, double degrees)
{
    QTransform t;
    t.rotate(degrees);
    const QPointF corners[4] = {t.map(QPointF(0, 0)), t.map(QPointF(w, 0)),
                                t.map(QPointF(w, h)), t.map(QPointF(0, h))};
    int minX = qRound(corners[0].x()), maxX = minX;
    int minY = qRound(corners[0].y()), maxY = minY;
    for (const QPointF &c : corners) {
        minX = qMin(minX, qRound(c.x()));
        maxX = qMax(maxX, qRound(c.x()));
        minY = qMin(minY, qRound(c.y()));
        maxY = qMax(maxY, qRound(c.y()));
    }
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

}

#endif
