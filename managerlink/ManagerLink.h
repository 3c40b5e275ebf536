#ifndef MANAGERLINK_MANAGERLINK_H
#define MANAGERLINK_MANAGERLINK_H

#include <QObject>

class ManagerLink : public QObject
{
    Q_OBJECT
public:
    explicit ManagerLink(QObject *parent = nullptr);
};

#endif
