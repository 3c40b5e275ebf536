/*
 * Checks how a canvas layer, built from tiles of at most 128 by 128 pixels, shows either a solid
 * colour or a picture stretched over its frame. The test pictures carry their own coordinates in
 * their colours, so a test can work out which picture pixel belongs at a place and compare it with
 * the colour lookup and with what the canvas paints into an off-screen image. Tiles kept between
 * repaints are exercised by painting again, with or without a change to the layer in between. Each
 * test function builds its own canvas and layer, so the tests share no state and can run in any
 * order.
 */
#include <QPainter>
#include <QtTest>

#include "Canvas.h"
#include "CanvasImage.h"

namespace {

// Each pixel tells its own coordinates.
QRgb code(int x, int y)
{
    // Red and green hold the low bytes of x and y, and blue holds the bits above them, x in its
    // upper four bits and y in its lower four. Pixel (719, 479) becomes red 207, green 223 and
    // blue 0x21. Colours stay unique while both coordinates are below 4096.
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

QImage coded(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, code(x, y));
    return img;
}

// Paints the whole canvas at one image pixel per canvas unit, so canvas coordinates index the
// result directly. The white fill marks whatever no item painted.
QImage render(Canvas &canvas)
{
    QImage img(canvas.width(), canvas.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    canvas.render(&p, QRectF(0, 0, img.width(), img.height()),
                  QRectF(0, 0, img.width(), img.height()));
    return img;
}

// The map's placement: the frame at (30, 30).
void place(CanvasImage &layer, int w, int h)
{
    // Tests that set no video offset rely on this position: they expect video point (0, 0) at
    // canvas point (30, 30).
    layer.setX(30);
    layer.setY(30);
    layer.setSize(w, h);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot it is named after. QFETCH finds a column by its name and type, so both must match the
// addColumn call.
class TestCanvasImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshLayerIsOneWhiteTile()
    {
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        QCOMPARE(layer.objectName(), QStringLiteral("canvas image"));
        QCOMPARE(layer.width(), 10);
        QCOMPARE(layer.height(), 10);
        QVERIFY(layer.solid());
        QCOMPARE(layer.tiles().size(), 1);
        QCOMPARE(layer.tiles().first()->rect(), QRect(0, 0, 10, 10));
        QCOMPARE(layer.tiles().first()->zValue(), CanvasZ::ImageTile);
        unsigned int rgb = 0;
        QVERIFY(layer.colorAtPoint(5, 5, rgb));
        QCOMPARE(rgb, 0xffffffffu);
        // Moved before any resize, the tiles follow at once.
        layer.setX(30);
        layer.setY(30);
        QCOMPARE(layer.tiles().first()->pos(), QPointF(30, 30));
        QCOMPARE(layer.x(), 30.0);
    }

    void tilesCoverTheFrame_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("corner");
        // 720 is 5 * 128 + 80 and 480 is 3 * 128 + 96. That gives 5 * 3 full tiles, 3 narrow ones
        // down the right edge, 5 low ones along the bottom and one that is both.
        QTest::newRow("720x480") << 720 << 480 << 15 << 3 << 5 << 1;
        QTest::newRow("256x256") << 256 << 256 << 4 << 0 << 0 << 0;
        // A frame smaller than one tile in both directions counts as a single corner tile.
        QTest::newRow("100x50") << 100 << 50 << 0 << 0 << 0 << 1;
        QTest::newRow("empty") << 0 << 0 << 0 << 0 << 0 << 0;
    }
    void tilesCoverTheFrame()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, full);
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(int, corner);
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        place(layer, w, h);
        int counts[4] = {0, 0, 0, 0};
        QRegion covered;
        for (CanvasSubImage *tile : layer.tiles()) {
            QVERIFY(tile->isVisible());
            const bool narrow = tile->width() < 128, low = tile->height() < 128;
            // Bit 0 stands for narrow and bit 1 for low, so the index runs from 0 for a full tile,
            // through 1 for the right edge and 2 for the bottom edge, to 3 for the corner.
            ++counts[(narrow ? 1 : 0) + (low ? 2 : 0)];
            covered += tile->rect();
        }
        QCOMPARE(counts[0], full);
        QCOMPARE(counts[1], right);
        QCOMPARE(counts[2], bottom);
        QCOMPARE(counts[3], corner);
        // The union must equal the frame exactly, which rules out holes and tiles that reach
        // outside it. An empty frame has no tiles, so the region stays empty.
        QCOMPARE(covered, w > 0 ? QRegion(30, 30, w, h) : QRegion());
        // The canvas holds the tiles and nothing else. A tile left over from the initial 10 by 10
        // size would make the counts differ.
        QCOMPARE(canvas.items().size(), layer.tiles().size());
    }

    void colorAtPoint_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("vx");
        QTest::addColumn<int>("vy");
        QTest::addColumn<bool>("found");
        QTest::newRow("solid inside") << false << 10 << 10 << true;
        // For a solid colour the far edge still belongs to the frame, so 720 and 480 are found and
        // 481 is not. A picture ends at its last pixel, (719, 479).
        QTest::newRow("solid far corner") << false << 720 << 480 << true;
        QTest::newRow("solid left of frame") << false << -1 << 0 << false;
        QTest::newRow("solid below frame") << false << 0 << 481 << false;
        QTest::newRow("picture far corner") << true << 720 << 480 << false;
        QTest::newRow("picture last pixel") << true << 719 << 479 << true;
        QTest::newRow("picture left of frame") << true << -1 << 0 << false;
    }
    void colorAtPoint()
    {
        QFETCH(bool, picture);
        QFETCH(int, vx);
        QFETCH(int, vy);
        QFETCH(bool, found);
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        place(layer, 720, 480);
        layer.setColor(QColor(10, 20, 30));
        if (picture)
            layer.setImage(coded(720, 480));
        // The start value is a sentinel: a lookup that finds nothing must return false and leave
        // the caller's variable as it was.
        unsigned int rgb = 0x12345678u;
        // Read as the fixture drawing reads it.
        const ColourSampler &sampler = layer;
        QCOMPARE(sampler.colorAtPoint(vx, vy, rgb), found);
        if (!found)
            QCOMPARE(rgb, 0x12345678u);
        else
            QCOMPARE(rgb, picture ? code(vx, vy) : qRgb(10, 20, 30));
    }

    void pictureIsSampledByNearestNeighbour_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("video");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("twice as large") << QSize(1440, 960) << QPoint(10, 10) << QPoint(20, 20);
        // The scaled position is truncated, not rounded: 719 * 100 / 720 is 99.86 and gives 99.
        // Rounding would give 100, one past the last column.
        QTest::newRow("small picture") << QSize(100, 100) << QPoint(719, 479) << QPoint(99, 99);
        // The two axes scale independently. Here x grows by 1920 / 720, so 11 maps to 29.33 and
        // then 29, while y stays as it is.
        QTest::newRow("wide picture") << QSize(1920, 480) << QPoint(11, 0) << QPoint(29, 0);
    }
    void pictureIsSampledByNearestNeighbour()
    {
        QFETCH(QSize, picture);
        QFETCH(QPoint, video);
        QFETCH(QPoint, pixel);
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        place(layer, 720, 480);
        layer.setImage(coded(picture.width(), picture.height()));
        unsigned int rgb = 0;
        QVERIFY(layer.getScaledColor(video.x(), video.y(), rgb));
        QCOMPARE(rgb, code(pixel.x(), pixel.y()));
        // The painted tile shows the same pixel at the same place.
        const QImage shown = render(canvas);
        // Video coordinates start at the frame's corner, so 30 is added on both axes to reach the
        // canvas pixel.
        QCOMPARE(shown.pixel(30 + video.x(), 30 + video.y()), code(pixel.x(), pixel.y()));
    }

    // Every painted pixel of the layer is the picture pixel its place maps
    // to (truncated), or black off the picture: enlarged, shrunk, at ratios
    // that repeat rows unevenly, and with the frame away from the layer.
    void everyPixelIsItsPicturePixel_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("layer");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("enlarged") << QSize(100, 70) << QSize(720, 480) << QPoint(30, 30);
        QTest::newRow("shrunk") << QSize(1920, 1080) << QSize(300, 200) << QPoint(30, 30);
        QTest::newRow("uneven") << QSize(333, 77) << QSize(500, 410) << QPoint(30, 30);
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(260, 130) << QPoint(30, 30);
        QTest::newRow("frame moved") << QSize(120, 90) << QSize(400, 300) << QPoint(45, 12);
    }
    void everyPixelIsItsPicturePixel()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, layer);
        QFETCH(QPoint, offset);
        // The extra 60 leaves a margin of 30 on every side of the layer, which starts at (30, 30).
        Canvas canvas(layer.width() + 60, layer.height() + 60);
        CanvasImage image(&canvas);
        place(image, layer.width(), layer.height());
        image.setVideoOffset(offset.x(), offset.y());
        const QImage source = coded(picture.width(), picture.height());
        image.setImage(source);
        const double sx = double(picture.width()) / layer.width();
        const double sy = double(picture.height()) / layer.height();
        // Twice: the first repaint scales the tiles, the second draws them kept.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage shown = render(canvas);
            for (int cy = 30; cy < 30 + layer.height(); ++cy) {
                for (int cx = 30; cx < 30 + layer.width(); ++cx) {
                    // The conversion to int truncates towards zero, so places just before the
                    // offset still show column 0. In the moved frame the scale is 0.3 and the
                    // offset 45: canvas x 42 gives -0.9 and column 0, while 41 gives -1.2 and
                    // column -1, which is off the picture.
                    const int px = int(sx * (cx - offset.x()));
                    const int py = int(sy * (cy - offset.y()));
                    const bool in = px >= 0 && px < picture.width() && py >= 0
                        && py < picture.height();
                    const QRgb want = in ? source.pixel(px, py) : qRgb(0, 0, 0);
                    // Comparing first means the message is built only for a mismatch, and it can
                    // name the pass and the place.
                    if (shown.pixel(cx, cy) != want)
                        QFAIL(qPrintable(QStringLiteral("pass %1 at %2,%3: %4 instead of %5")
                                             .arg(pass).arg(cx).arg(cy)
                                             .arg(shown.pixel(cx, cy), 8, 16)
                                             .arg(want, 8, 16)));
                }
            }
        }
    }

    // A repaint of a small area scales only what it shows, and shows what a
    // full repaint shows there: straight, and through a zoom.
    void partialRepaintShowsTheFullRepaint_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<double>("zoom");
        QTest::newRow("inside one tile") << QRect(40, 40, 10, 10) << 1.0;
        QTest::newRow("across four tiles") << QRect(150, 150, 20, 20) << 1.0;
        // The first tile covers 30 to 157, so 158 is the first pixel of the next tile on both
        // axes.
        QTest::newRow("one pixel on a tile edge") << QRect(158, 158, 1, 1) << 1.0;
        // The frame ends at (750, 510), so this area lies half on the layer and half on bare
        // canvas in each direction.
        QTest::newRow("at the frame's far corner") << QRect(740, 500, 20, 20) << 1.0;
        QTest::newRow("zoomed in") << QRect(300, 200, 37, 23) << 2.0;
        QTest::newRow("zoomed out") << QRect(150, 120, 41, 29) << 0.5;
    }
    void partialRepaintShowsTheFullRepaint()
    {
        QFETCH(QRect, area);
        QFETCH(double, zoom);
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        place(layer, 720, 480);
        layer.setImage(coded(1440, 960));
        auto paint = [&](const QRect &clip) {
            QImage img(int(1000 * zoom), int(1000 * zoom), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::SmoothPixmapTransform, zoom != 1.0);
            p.scale(zoom, zoom);
            if (!clip.isNull())
                p.setClipRect(clip);
            canvas.render(&p, QRectF(0, 0, 1000, 1000), QRectF(0, 0, 1000, 1000));
            return img;
        };
        const QImage full = paint(QRect());
        const QImage part = paint(area);
        // The area is converted to image pixels and rounded outwards, so partly covered edge
        // pixels are included. Zoomed out, a width of 41 from x 150 becomes 75 to 95.5, and
        // columns 75 to 95 are compared.
        const QRect shown = QRectF(area.x() * zoom, area.y() * zoom, area.width() * zoom,
                                   area.height() * zoom).toAlignedRect() & full.rect();
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (part.pixel(x, y) != full.pixel(x, y) && part.pixel(x, y) != qRgb(255, 255, 255))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        // Well inside the area, nothing is left out.
        const QRect inner = shown.adjusted(2, 2, -2, -2);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                QCOMPARE(part.pixel(x, y), full.pixel(x, y));
    }

    // Tiles scaled for one repaint are drawn again by the next only while
    // what they show is unchanged: after each change a repaint shows what a
    // fresh layer with the same settings shows.
    void keptTilesFollowChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("another picture") << "picture";
        QTest::newRow("another size") << "size";
        QTest::newRow("another video offset") << "offset";
        QTest::newRow("layer moved") << "moved";
        QTest::newRow("colour, then the picture again") << "colour";
    }
    void keptTilesFollowChanges()
    {
        QFETCH(QString, change);
        const QImage first = coded(1440, 960);
        // Mirrored left to right, so that it differs from the first picture in content as well as
        // in size.
        QImage second = coded(720, 480).mirrored(true, false);
        Canvas canvas(1000, 1000);
        CanvasImage layer(&canvas);
        place(layer, 720, 480);
        layer.setImage(first);
        render(canvas); // keeps the tiles

        // The reference layer is not painted until the final comparison, so it has no tiles from
        // before the change that it could reuse.
        Canvas freshCanvas(1000, 1000);
        CanvasImage fresh(&freshCanvas);
        place(fresh, 720, 480);
        fresh.setImage(first);
        if (change == QLatin1String("picture")) {
            layer.setImage(second);
            fresh.setImage(second);
        } else if (change == QLatin1String("size")) {
            layer.setSize(600, 400);
            fresh.setSize(600, 400);
        } else if (change == QLatin1String("offset")) {
            layer.setVideoOffset(50, 10);
            fresh.setVideoOffset(50, 10);
        } else if (change == QLatin1String("moved")) {
            layer.setX(95);
            fresh.setX(95);
        } else if (change == QLatin1String("colour")) {
            // Only the tested layer takes this detour. It ends with the first picture again, so
            // the untouched reference is still the right answer.
            layer.removeImage();
            layer.setColor(Qt::red);
            QCOMPARE(render(canvas).pixel(100, 100), qRgb(255, 0, 0));
            layer.setImage(first);
        }
        QCOMPARE(render(canvas), render(freshCanvas));
    }

    void colourAndPictureSwitch()
    {
        Canvas canvas(300, 300);
        CanvasImage layer(&canvas);
        place(layer, 200, 150);
        // Two pixels stretched over 200 columns put red at canvas x 30 to 129 and blue at 130 to
        // 229.
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 0, 255));
        QVERIFY(layer.setImage(picture));
        QImage shown = render(canvas);
        QCOMPARE(shown.pixel(30, 30), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(229, 179), qRgb(0, 0, 255));
        QCOMPARE(shown.pixel(230, 100), qRgb(255, 255, 255)); // right of the frame
        layer.removeImage();
        QVERIFY(layer.setColor(Qt::black));
        shown = render(canvas);
        // The points fall on the first pixel of the frame, the last pixel of the first tile, the
        // inside of the corner tile and the last pixel of the frame, so a tile still showing the
        // picture would be noticed.
        for (const QPoint &p : {QPoint(30, 30), QPoint(157, 157), QPoint(160, 170), QPoint(229, 179)})
            QCOMPARE(shown.pixel(p), qRgb(0, 0, 0));
        // The picture stays stored and comes back.
        layer.setImage(layer.image());
        shown = render(canvas);
        QCOMPARE(shown.pixel(229, 179), qRgb(0, 0, 255));
        // A colour change while the picture shows does not hide it.
        layer.setColor(Qt::green);
        QCOMPARE(render(canvas).pixel(30, 30), qRgb(255, 0, 0));
    }

    void imageIsACopyAndKeepsItsValues()
    {
        Canvas canvas(300, 300);
        CanvasImage layer(&canvas);
        place(layer, 4, 4);
        QImage palette(4, 4, QImage::Format_Indexed8);
        palette.setColorCount(2);
        palette.setColor(0, qRgb(1, 2, 3));
        palette.setColor(1, qRgb(200, 100, 50));
        palette.fill(1);
        layer.setImage(palette);
        // Refilling the caller's image with the other palette entry must not reach the layer. The
        // lookup must also return the palette's colour and not the index stored in the pixel.
        palette.fill(0);
        unsigned int rgb = 0;
        QVERIFY(layer.colorAtPoint(2, 2, rgb));
        QCOMPARE(rgb, qRgb(200, 100, 50));
    }

    void hiddenAndMovedTiles()
    {
        Canvas canvas(300, 300);
        CanvasImage layer(&canvas);
        place(layer, 200, 150);
        layer.setVisible(false);
        for (CanvasSubImage *tile : layer.tiles())
            QVERIFY(!tile->isVisible());
        layer.setVisible(true);
        // moveBy shifts the tiles from (30, 30) to (35, 37) but leaves the layer's own x at 30, so
        // x() does not tell where the tiles are after such a move.
        layer.moveBy(5, 7);
        QCOMPARE(layer.tiles().first()->pos(), QPointF(35, 37));
        QCOMPARE(layer.x(), 30.0);
    }

    // Either order of teardown is clean (checked by AddressSanitizer).
    void layerAndCanvasDieInEitherOrder()
    {
        {
            // Both objects are held by pointer so that the canvas can be destroyed first. The
            // layer's destructor then has to cope with a canvas that no longer exists.
            auto canvas = std::make_unique<Canvas>(500, 500);
            auto layer = std::make_unique<CanvasImage>(canvas.get());
            place(*layer, 300, 300);
            canvas.reset();
            layer.reset();
        }
        {
            Canvas canvas(500, 500);
            auto layer = std::make_unique<CanvasImage>(&canvas);
            place(*layer, 300, 300);
            layer.reset();
            // A layer that dies first must take its tiles off the canvas, which lives on.
            QVERIFY(canvas.items().isEmpty());
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object code to be compiled.
QTEST_MAIN(TestCanvasImage)
#include "tst_canvasimage.moc"
