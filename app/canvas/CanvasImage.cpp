/*
 * Shows a plain colour or a scaled picture as a layer of tiles. Each tile is a canvas item that
 * calls back into drawShape() with its position and size. Plain tiles draw one of four shared
 * pixmaps, while picture tiles are scaled on demand by scaledPart() and then kept. Kept tiles
 * depend on the picture, the layer size and the video offset, so a change to any of these must
 * call dropCachedTiles(). Colour sampling reads the picture directly and does not use the tiles.
 */
#include "CanvasImage.h"

#include <QPainter>

#include <cstring>
#include <vector>

#include "Canvas.h"

CanvasSubImage::CanvasSubImage(CanvasImage *image, int x, int y, int w, int h, Canvas *canvas)
    : CanvasRectangle(x, y, w, h, canvas), m_image(image)
{
    setZValue(CanvasZ::ImageTile);
    setPen(Qt::NoPen);
}

void CanvasSubImage::drawShape(QPainter &p)
{
    m_image->drawShape(p, int(x()), int(y()), width(), height());
}

// ---------------------------------------------------------------------------

CanvasImage::CanvasImage(Canvas *canvas, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_fullPixmap(TileSize, TileSize)
{
    setObjectName(QStringLiteral("canvas image"));
    // A new pixmap has undefined contents, so it is filled before any tile can draw it.
    // createSubImages() also needs the colour for the pixmaps it makes.
    setColor(Qt::white);
    createSubImages();
}

CanvasImage::~CanvasImage()
{
    deleteSubImages();
}

void CanvasImage::setX(double nx)
{
    // Tiles move by the difference, which keeps their layout. Kept tiles are not dropped, because
    // they are filed by position and a moved tile looks up its new place.
    const double d = nx - m_x;
    for (CanvasSubImage *tile : std::as_const(m_tiles))
        tile->moveBy(d, 0);
    m_x = nx;
}

void CanvasImage::setY(double ny)
{
    const double d = ny - m_y;
    for (CanvasSubImage *tile : std::as_const(m_tiles))
        tile->moveBy(0, d);
    m_y = ny;
}

void CanvasImage::setSize(int w, int h)
{
    dropCachedTiles();
    m_width = w;
    m_height = h;
    createSubImages();
}

void CanvasImage::moveBy(double dx, double dy)
{
    for (CanvasSubImage *tile : std::as_const(m_tiles))
        tile->moveBy(dx, dy);
}

void CanvasImage::setVisible(bool on)
{
    for (CanvasSubImage *tile : std::as_const(m_tiles))
        tile->setVisible(on);
}

void CanvasImage::setVideoOffset(int x, int y)
{
    dropCachedTiles();
    m_videoOffsetX = x;
    m_videoOffsetY = y;
    // A plain colour looks the same at any offset, so only a picture needs the repaint.
    if (pictureShown())
        repaintAll();
}

void CanvasImage::repaintAll()
{
    if (m_canvas)
        m_canvas->update();
}

bool CanvasImage::setImage(const QImage &img)
{
    dropCachedTiles();
    m_solid = false;
    // One conversion keeps every pixel value (16-bit and palette pictures
    // included) and gives direct access to the rows.
    m_image = img.convertToFormat(QImage::Format_ARGB32);
    setVisible(true);
    repaintAll();
    return true;
}

void CanvasImage::removeImage()
{
    dropCachedTiles();
    // Only the flag changes; m_image keeps its pixels, but colorAtPoint() answers with the plain
    // colour from now on.
    m_solid = true;
    repaintAll();
}

bool CanvasImage::setColor(const QColor &c)
{
    m_color = c;
    m_rgb = c.rgb();
    m_fullPixmap.fill(c);
    // The edge pixmaps are null until a layer size leaves tiles cut short on that side.
    if (!m_rightPixmap.isNull())
        m_rightPixmap.fill(c);
    if (!m_bottomPixmap.isNull())
        m_bottomPixmap.fill(c);
    if (!m_cornerPixmap.isNull())
        m_cornerPixmap.fill(c);
    if (m_solid)
        repaintAll();
    return true;
}

bool CanvasImage::colorAtPoint(int vx, int vy, unsigned int &rgb) const
{
    // The far edges count as inside here, so the plain colour is given at vx == m_width;
    // getScaledColor() refuses that point for a picture.
    if (!(vx >= 0 && vy >= 0 && vx <= m_width && vy <= m_height))
        return false;
    if (m_solid) {
        rgb = m_rgb;
        return true;
    }
    return getScaledColor(vx, vy, rgb);
}

bool CanvasImage::getScaledColor(int vx, int vy, unsigned int &rgb) const
{
    const int w = width(), h = height();
    // Passing these tests also means that w and h are above zero, so the divisions below are
    // valid.
    if (!(vx < w && vy < h) || vx < 0 || vy < 0 || m_image.isNull())
        return false;
    // A picture 200 wide on a layer 400 wide has a factor of 0.5, so vx 301 reads column 150.
    const int px = int(vx * (double(m_image.width()) / w));
    const int py = int(vy * (double(m_image.height()) / h));
    if (px >= m_image.width() || py >= m_image.height())
        return false;
    rgb = reinterpret_cast<const QRgb *>(m_image.constScanLine(py))[px];
    return true;
}

void CanvasImage::deleteSubImages()
{
    while (!m_tiles.isEmpty())
        delete m_tiles.takeLast();
}

void CanvasImage::createSubImages()
{
    deleteSubImages();
    const int ox = int(m_x), oy = int(m_y);
    for (int i = 0; i < m_width; i += TileSize) {
        for (int j = 0; j < m_height; j += TileSize) {
            // The last column and row take what is left: a layer two and a half tiles wide gets
            // two full columns and one of half width.
            const int tw = lesser(TileSize, int(m_width - i));
            const int th = lesser(TileSize, int(m_height - j));
            auto *tile = new CanvasSubImage(this, ox + i, oy + j, tw, th, m_canvas);
            if (tw < TileSize) {
                // All tiles cut short on the right have the same width, and all cut short at the
                // bottom the same height, so one pixmap for each case and one for the corner are
                // enough. drawShape() chooses among them by the same tests.
                QPixmap &pm = th == TileSize ? m_rightPixmap : m_cornerPixmap;
                pm = QPixmap(tw, th);
                pm.fill(m_color);
            } else if (th < TileSize) {
                m_bottomPixmap = QPixmap(TileSize, th);
                m_bottomPixmap.fill(m_color);
            }
            m_tiles.append(tile);
            tile->show();
        }
    }
}

void CanvasImage::drawShape(QPainter &p, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    if (!pictureShown()) {
        const QPixmap *pm = &m_fullPixmap;
        if (w < TileSize)
            pm = h < TileSize ? &m_cornerPixmap : &m_rightPixmap;
        else if (h < TileSize)
            pm = &m_bottomPixmap;
        p.drawPixmap(0, 0, *pm);
        return;
    }
    // Packs both coordinates into one number. The step through quint32 stops a negative y from
    // spreading its sign bits over the half that holds x.
    const quint64 key = (quint64(quint32(x)) << 32) | quint32(y);
    const auto cached = m_cachedTiles.constFind(key);
    if (cached != m_cachedTiles.cend() && cached->w == w && cached->h == h) {
        p.drawImage(0, 0, cached->image);
        return;
    }
    // The first repaint that shows only part of a tile not yet kept scales
    // just that part: a small update costs what it shows; the next one
    // scales the whole tile and keeps it. Under a zoom the margin keeps a
    // filtering transform's edge samples the same.
    const QRect whole(0, 0, w, h);
    QRect part = whole;
    if (p.hasClipping() && !m_partlyShown.contains(key)) {
        const int margin = p.transform().type() <= QTransform::TxTranslate ? 0 : 2;
        part &= p.clipBoundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
        if (part.isEmpty())
            return;
    }
    const QImage tile = scaledPart(x, y, part);
    p.drawImage(part.topLeft(), tile);
    if (part != whole) {
        m_partlyShown.insert(key);
        return;
    }
    m_partlyShown.remove(key);
    // A whole tile is kept: repaints after it, however small, only draw it.
    const qsizetype bytes = tile.sizeInBytes();
    // When the limit would be passed everything kept is dropped and the byte count restarts at
    // zero. The tile just made is a local and is still stored.
    if (m_cachedBytes + bytes > MaxCachedBytes)
        dropCachedTiles();
    m_cachedTiles.insert(key, CachedTile{w, h, tile});
    m_cachedBytes += bytes;
}

QImage CanvasImage::scaledPart(int x, int y, const QRect &part) const
{
    const int lw = width(), lh = height();
    const int imgW = m_image.width(), imgH = m_image.height();
    // Picture pixels for each layer pixel. A picture 1600 wide on a layer 800 wide gives 2, so
    // with an offset of 30 the canvas position 130 reads column (130 - 30) * 2 = 200.
    const double sx = double(imgW) / lw;
    const double sy = double(imgH) / lh;
    QImage tile(part.size(), QImage::Format_RGB32);
    // Every row reads the same picture columns: find them once. A column
    // outside the picture (a layer placed off the frame) is -1: black.
    std::vector<int> columns(size_t(part.width()));
    for (int i = 0; i < part.width(); ++i) {
        const int px = int(sx * (x - m_videoOffsetX + part.left() + i));
        columns[size_t(i)] = px >= 0 && px < imgW ? px : -1;
    }
    const size_t rowBytes = size_t(part.width()) * sizeof(QRgb);
    int previousPy = 0;
    for (int j = 0; j < part.height(); ++j) {
        const int py = int(sy * (y - m_videoOffsetY + part.top() + j));
        QRgb *out = reinterpret_cast<QRgb *>(tile.scanLine(j));
        // A picture smaller than the layer gives runs of equal rows.
        if (j > 0 && py == previousPy) {
            // The row above is already finished and came from the same picture row, so it is
            // copied whole.
            std::memcpy(out, tile.constScanLine(j - 1), rowBytes);
            continue;
        }
        previousPy = py;
        const QRgb *row = (py >= 0 && py < imgH)
            ? reinterpret_cast<const QRgb *>(m_image.constScanLine(py)) : nullptr;
        for (int i = 0; i < part.width(); ++i) {
            const int px = columns[size_t(i)];
            // Format_RGB32 expects the top byte to be 0xff, so a translucent pixel is drawn with
            // its full colour.
            out[i] = (row && px >= 0) ? (row[px] | 0xff000000u) : qRgb(0, 0, 0);
        }
    }
    return tile;
}

void CanvasImage::dropCachedTiles()
{
    // The three are reset together, so that m_cachedBytes always matches what the map holds.
    m_partlyShown.clear();
    m_cachedTiles.clear();
    m_cachedBytes = 0;
}
