#include <QApplication>

#include "ZelmMainWindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZelmMainWindow window;
    window.show();
    return app.exec();
}
