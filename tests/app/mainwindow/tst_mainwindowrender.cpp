// Renders the main window offscreen with a few supply templates placed
// over a background picture, and keeps the picture beside the test program
// (mainwindow-offscreen.png) for people to look at. Nothing is compared
// pixel for pixel.

#include "MainWindowRig.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "CanvasImage.h"

class TestMainWindowRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void renderWithPlacedSupplies();
};

void TestMainWindowRender::renderWithPlacedSupplies()
{
    Rig::clearSettings();
    ScriptedDialogSeam seam;
    auto w = Rig::makeWindow();
    w->resize(1000, 760);

    // A picture for the video frame: a warm-to-cool gradient with a disc.
    QImage picture(720, 480, QImage::Format_ARGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 720, 480);
        g.setColorAt(0, QColor(255, 140, 40));
        g.setColorAt(1, QColor(40, 90, 220));
        p.fillRect(picture.rect(), g);
        p.setBrush(QColor(250, 250, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(360, 240), 120, 120);
    }
    QVERIFY(w->canvasContainer()->canvasImage()->setImage(picture));

    TemplateItem *strip = Rig::makeTemplate(*w, QStringLiteral("Strip"), 8, 2);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Rig::place(*w, strip, 80 + col * 230, 90 + row * 150);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_COMPARE(w->interfaceCountLabel()->text(), QStringLiteral(" 9 interfaces "));
    QCOMPARE(w->nodeCountLabel()->text(), QStringLiteral(" 144 nodes "));
    QCoreApplication::processEvents();

    const QImage shot = w->grab().toImage();
    QVERIFY(!shot.isNull());
    const QString path = QDir(QStringLiteral(ZELM_TEST_OUTPUT_DIR))
                             .filePath(QStringLiteral("mainwindow-offscreen.png"));
    QVERIFY(shot.save(path, "PNG"));
    const QImage back(path);
    QCOMPARE(back.size(), shot.size());
    qInfo("picture of the window: %s", qPrintable(path));
}

QTEST_MAIN(TestMainWindowRender)
#include "tst_mainwindowrender.moc"
