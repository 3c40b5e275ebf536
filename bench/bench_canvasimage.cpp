// Background layer: a repaint of the whole frame and of one small area,
// first after the picture is set and again, and a run of colour samples,
// each against a bare pass doing the same work (nearest-neighbour scaling
// into an image, QImage::pixel reads).
// Run with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "Canvas.h"
#include "CanvasImage.h"

namespace {

// Keeps the fastest run, since other load on the machine adds time to a run but does not take it
// away. With zero runs the 1e300 start value comes back.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *what, double ours, double bare)
{
    std::printf("%-34s %9.3f ms   bare %9.3f ms   ratio %6.2f\n", what, ours, bare, ours / bare);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int W = 1920, H = 1080, offset = 30;
    // Exactly twice the frame each way (3840 / 1920 = 2160 / 1080 = 2), so the scaling steps are
    // whole numbers. Every pixel is opaque, as qRgb() sets alpha to 255.
    QImage picture(3840, 2160, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));

    Canvas canvas(W + 2 * offset, H + 2 * offset);
    CanvasImage layer(&canvas);
    layer.setX(offset);
    layer.setY(offset);
    layer.setSize(W, H);
    layer.setImage(picture);

    QImage target(canvas.width(), canvas.height(), QImage::Format_RGB32);
    auto renderArea = [&](const QRectF &area) {
        QPainter p(&target);
        canvas.render(&p, area, area);
    };

    // Bare: the same nearest-neighbour scaling, straight into one image.
    auto bareScale = [&](const QRect &area) {
        QImage out(area.size(), QImage::Format_RGB32);
        // Maps an output pixel back to the picture: with sx = 2, x = 530 gives int(2 * (530 - 30))
        // = 1000. The area has to lie inside the frame, or the indexes leave the picture.
        const double sx = double(picture.width()) / W, sy = double(picture.height()) / H;
        for (int j = 0; j < area.height(); ++j) {
            const QRgb *row = reinterpret_cast<const QRgb *>(
                picture.constScanLine(int(sy * (area.y() - offset + j))));
            QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(j));
            for (int i = 0; i < area.width(); ++i)
                o[i] = row[int(sx * (area.x() - offset + i))];
        }
        QPainter p(&target);
        p.drawImage(area.topLeft(), out);
    };

    // A repaint just after the picture was set scales the tiles it meets;
    // later ones draw the scaled tiles kept.
    auto firstAfterSet = [&](int runs, const QRect &area) {
        double best = 1e300;
        for (int i = 0; i < runs; ++i) {
            // Repeated in each run so that none profits from the one before, and kept ahead of the
            // timer; bestOf() would count this call as well.
            layer.setImage(picture);
            QElapsedTimer t;
            t.start();
            renderArea(area);
            best = qMin(best, t.nsecsElapsed() / 1e6);
        }
        return best;
    };
    const QRect full(offset, offset, W, H);
    const QRect small(offset + 500, offset + 300, 100, 100);
    const double bareFull = bestOf(5, [&] { bareScale(full); });
    const double bareSmall = bestOf(20, [&] { bareScale(small); });
    report("full repaint, first (picture)", firstAfterSet(5, full), bareFull);
    report("100x100 repaint, first (picture)", firstAfterSet(20, small), bareSmall);
    // The small repaints above may have left other tiles unscaled, so the first of these runs can
    // still pay for scaling; taking the minimum discards it.
    report("full repaint, again (picture)", bestOf(5, [&] { renderArea(full); }), bareFull);
    const double smallOurs = bestOf(20, [&] { renderArea(small); });
    report("100x100 repaint, again (picture)", smallOurs, bareSmall);
    // The frame has 1920 * 1080 / (100 * 100), about 207 times the small area's pixels. A value
    // near that means cost follows area; near 1, a small repaint costs as much as a full one.
    std::printf("%-34s %9.3f (full frame / small area time)\n", "locality",
                bestOf(5, [&] { renderArea(full); }) / smallOurs);

    layer.removeImage();
    report("full repaint (solid)", bestOf(5, [&] { renderArea(full); }), bestOf(5, [&] {
               QPainter p(&target);
               p.fillRect(full, Qt::white);
           }));
    // The colour samples below need the picture back after the solid pass.
    layer.setImage(picture);

    const int samples = 200000;
    unsigned int sink = 0;
    const double ours = bestOf(5, [&] {
        for (int i = 0; i < samples; ++i) {
            unsigned int rgb = 0;
            layer.colorAtPoint((i * 7) % W, (i * 13) % H, rgb);
            sink += rgb;
        }
    });
    const double bare = bestOf(5, [&] {
        // Doubling turns frame positions into picture positions: i = 300 gives (180, 660) in the
        // frame and pixel (360, 1320).
        for (int i = 0; i < samples; ++i)
            sink += picture.pixel(((i * 7) % W) * 2, ((i * 13) % H) * 2);
    });
    report("200000 colour samples", ours, bare);
    // Letting the sum affect the exit code keeps the compiler from dropping the sampling loops as
    // unused work.
    return sink == 1 ? 1 : 0;
}
