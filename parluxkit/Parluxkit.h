#ifndef PARLUXKIT_PARLUXKIT_H
#define PARLUXKIT_PARLUXKIT_H

#include <QObject>

class Parlux : public QObject
{
    Q_OBJECT
public:
    explicit Parlux(QObject *parent = nullptr);
};

#endif
