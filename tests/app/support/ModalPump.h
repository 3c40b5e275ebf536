#ifndef TESTS_MODALPUMP_H
#define TESTS_MODALPUMP_H

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Runs answer on the modal dialog once the real exec() loop shows it.
inline void whenModal(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

#endif
