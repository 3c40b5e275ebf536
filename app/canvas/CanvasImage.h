#ifndef ZELM_CANVASIMAGE_H
#define ZELM_CANVASIMAGE_H

#include <QColor>
#include <QImage>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include "CanvasItem.h"
#include "DocumentCanvas.h"

class Canvas;
class CanvasImage;

// One tile of the image layer, at most 128 by 128, at z 0 (never hit).
class CanvasSubImage : public CanvasRectangle
{
public:
    CanvasSubImage(CanvasImage *image, int x, int y, int w, int h, Canvas *canvas);

protected:
    void drawShape(QPainter &p) override;

private:
    CanvasImage *m_image;
};

// The background of the map: a picture stretched over the video frame by
// nearest neighbour, or a solid colour while there is none. Cut into tiles
// so a partial repaint rescales only the tiles it touches. It also tells
// the colour under a point of the video frame, for painting the nodes.
//
// Video coordinates are canvas coordinates less the video offset (the
// frame's corner on the canvas, 30 by 30 on the map). It is the colour
// sampler that the fixture drawing reads.
class CanvasImage : public QObject, public ColourSampler
{
    Q_OBJECT
public:
    static constexpr int TileSize = 128;
    static constexpr int DefaultVideoOffset = 30;

    explicit CanvasImage(Canvas *canvas, QObject *parent = nullptr);
    ~CanvasImage() override;

    int width() const { return int(m_width); }
    int height() const { return int(m_height); }
    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double nx);
    void setY(double ny);
    void setSize(int w, int h);
    // Moves the tiles only; the stored position stays.
    void moveBy(double dx, double dy);
    void setVisible(bool on);

    bool solid() const { return m_solid; }
    const QImage &image() const { return m_image; }
    QColor color() const { return m_color; }

    bool setImage(const QImage &img);
    void removeImage();
    bool setColor(const QColor &c);

    // The colour at video point (vx, vy); the right and bottom edges count.
    // False (rgb untouched) outside the frame or where the picture has none.
    bool colorAtPoint(int vx, int vy, unsigned int &rgb) const override;
    bool getScaledColor(int vx, int vy, unsigned int &rgb) const;

    void createSubImages();
    void deleteSubImages();
    // Paints the tile at canvas (x, y) of size w by h; the painter's origin
    // is the tile's corner.
    void drawShape(QPainter &p, int x, int y, int w, int h);
    static int lesser(int a, int b) { return a < b ? a : b; }

    // Where the video frame starts on the canvas; 30, 30 on the map.
    void setVideoOffset(int x, int y);
    const QList<CanvasSubImage *> &tiles() const { return m_tiles; }

    // The scaled tiles kept for repaints, at most this many bytes.
    static constexpr qsizetype MaxCachedBytes = qsizetype(64) * 1024 * 1024;

private:
    bool pictureShown() const { return !m_solid && !m_image.isNull(); }
    void repaintAll();
    // The picture scaled for the part of the tile at canvas (x, y), part
    // in tile coordinates.
    QImage scaledPart(int x, int y, const QRect &part) const;
    void dropCachedTiles();

    QPointer<Canvas> m_canvas;
    QImage m_image; // ARGB32: pixel values as read, alpha included
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 10.0;
    double m_height = 10.0;
    bool m_solid = true;
    QColor m_color = Qt::white;
    unsigned int m_rgb = 0xffffffffu;
    QPixmap m_fullPixmap;
    QPixmap m_rightPixmap;
    QPixmap m_bottomPixmap;
    QPixmap m_cornerPixmap;
    QList<CanvasSubImage *> m_tiles;
    int m_videoOffsetX = DefaultVideoOffset;
    int m_videoOffsetY = DefaultVideoOffset;
    // Whole tiles already scaled, by canvas position: what a tile shows
    // depends only on its place, the picture, the layer's size and the
    // video offset, so moving the layer keeps them.
    struct CachedTile
    {
        int w = 0;
        int h = 0;
        QImage image;
    };
    QHash<quint64, CachedTile> m_cachedTiles;
    // Tiles of which a repaint has scaled only a part so far.
    QSet<quint64> m_partlyShown;
    qsizetype m_cachedBytes = 0;
};

#endif
