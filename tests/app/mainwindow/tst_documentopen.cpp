// The desktop's open-documents requests and the command-line map: every
// path reaches the loader in the order asked, and a load never starts
// inside another one (whose modal box runs a nested event loop).

#include <QtTest>

#include <QApplication>
#include <QEventLoop>
#include <QFileOpenEvent>

#include "DocumentOpenRouter.h"

class TestDocumentOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void arguments_data();
    void arguments();
    void inOrderOneAtATime();
    void onlyTheApplicationsEvents();
    void routerMayDieInALoad();
};

void TestDocumentOpen::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("path");
    const QString prog = QStringLiteral("ZelmTool");
    QTest::newRow("none") << QStringList{prog} << QString();
    QTest::newRow("one") << QStringList{prog, "/m/a.vlp"} << QStringLiteral("/m/a.vlp");
    QTest::newRow("two open nothing") << QStringList{prog, "a.vlp", "b.vlp"} << QString();
    QTest::newRow("empty") << QStringList{prog, ""} << QString();
    QTest::newRow("non-ASCII")
        << QStringList{prog, QStringLiteral("/home/u/B\u00fchne \u00e9t\u00e9.vlp")}
        << QStringLiteral("/home/u/B\u00fchne \u00e9t\u00e9.vlp");
}

void TestDocumentOpen::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, path);
    QCOMPARE(mapPathFromArguments(args), path);
}

void TestDocumentOpen::inOrderOneAtATime()
{
    QStringList loaded;
    int depth = 0;
    int maxDepth = 0;
    DocumentOpenRouter router([&](const QString &path) {
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        loaded << path;
        if (path == QLatin1String("/m/valid.vlp")) {
            // The first load shows a box: while it is open the desktop asks
            // for two more files, one sent and one posted.
            QFileOpenEvent damaged(QStringLiteral("/m/damaged.vlp"));
            QVERIFY(QCoreApplication::sendEvent(qApp, &damaged));
            QCoreApplication::postEvent(qApp, new QFileOpenEvent(QStringLiteral("/m/valid2.vlp")));
            QEventLoop modal;
            QTimer::singleShot(50, &modal, &QEventLoop::quit);
            modal.exec();
            QCOMPARE(loaded, QStringList{"/m/valid.vlp"});
        }
        --depth;
    });
    router.install();
    QCoreApplication::postEvent(qApp, new QFileOpenEvent(QStringLiteral("/m/valid.vlp")));
    QTRY_COMPARE(loaded.size(), 3);
    QCOMPARE(loaded, (QStringList{"/m/valid.vlp", "/m/damaged.vlp", "/m/valid2.vlp"}));
    QCOMPARE(maxDepth, 1);
    QCOMPARE(router.pending(), 0);

    // Later requests start a new round.
    QFileOpenEvent again(QStringLiteral("/m/again.vlp"));
    QVERIFY(QCoreApplication::sendEvent(qApp, &again));
    QCOMPARE(loaded.last(), QStringLiteral("/m/again.vlp"));
}

void TestDocumentOpen::onlyTheApplicationsEvents()
{
    QStringList loaded;
    QWidget other;
    {
        DocumentOpenRouter router([&](const QString &path) { loaded << path; });
        router.install();
        QFileOpenEvent toWidget(QStringLiteral("/m/x.vlp"));
        QCoreApplication::sendEvent(&other, &toWidget);
        QVERIFY(loaded.isEmpty());
        QFileOpenEvent empty{QString()};
        QVERIFY(QCoreApplication::sendEvent(qApp, &empty));
        QVERIFY(loaded.isEmpty());
    }
    // Gone with its owner: no longer filtering.
    QFileOpenEvent late(QStringLiteral("/m/late.vlp"));
    QVERIFY(!QCoreApplication::sendEvent(qApp, &late));
    QVERIFY(loaded.isEmpty());
}

void TestDocumentOpen::routerMayDieInALoad()
{
    // A load that ends the window (and the router with it) while another
    // request waits: the queue is dropped, nothing runs on a dead router.
    QStringList loaded;
    DocumentOpenRouter *router = nullptr;
    router = new DocumentOpenRouter([&](const QString &path) {
        loaded << path;
        router->request(QStringLiteral("/m/second.vlp"));
        delete router;
        router = nullptr;
    });
    router->install();
    QFileOpenEvent first(QStringLiteral("/m/first.vlp"));
    QVERIFY(QCoreApplication::sendEvent(qApp, &first));
    QCOMPARE(loaded, QStringList{"/m/first.vlp"});
    QVERIFY(!router);
}

QTEST_MAIN(TestDocumentOpen)
#include "tst_documentopen.moc"
