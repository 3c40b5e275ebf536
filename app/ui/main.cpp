#include <QApplication>

#include "DocumentOpenRouter.h"
#include "ZelmMainWindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The arguments as the toolkit left them (its own options taken out),
    // decoded from the locale's encoding, so non-ASCII paths open.
    const QString mapPath = mapPathFromArguments(QCoreApplication::arguments());
    ZelmMainWindow window(mapPath, nullptr, QString(), Qt::Window);
    window.show();
    return app.exec();
}
