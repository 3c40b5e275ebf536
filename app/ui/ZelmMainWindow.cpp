#include "ZelmMainWindow.h"

ZelmMainWindow::ZelmMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Zelm Tool"));
    resize(1024, 768);
}
