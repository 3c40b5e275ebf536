/*
 * Opens the main window, waits until it is exposed and checks that it accepts being closed.
 */
#include <QtTest>

#include "ZelmMainWindow.h"

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensAndCloses()
    {
        ZelmMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.close());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
