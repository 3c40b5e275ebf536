#ifndef ZELM_ABOUTDIALOGBASE_H
#define ZELM_ABOUTDIALOGBASE_H

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QTableWidget;

// The About box: the product's picture and name, the version and build
// labels and the table of library versions, which the caller fills.
class AboutDialogBase : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialogBase(QWidget *parent = nullptr, const QString &name = QString(),
                             bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~AboutDialogBase() override;

    QLabel *pixmapLabel2;
    QLabel *textLabel1;
    QLabel *textLabel2;
    QLabel *m_versionLabel;
    QLabel *textLabel3;
    QLabel *m_buildLabel;
    QTableWidget *m_effectTable;
    QPushButton *buttonOk;

protected Q_SLOTS:
    virtual void languageChange();

protected:
    void changeEvent(QEvent *e) override;

private:
    QPixmap m_picture;
};

#endif
