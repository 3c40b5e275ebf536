#ifndef ZELM_ZELMMAINWINDOW_H
#define ZELM_ZELMMAINWINDOW_H

#include <QMainWindow>

class ZelmMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZelmMainWindow(QWidget *parent = nullptr);
};

#endif
