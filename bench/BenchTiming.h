#ifndef BENCH_BENCHTIMING_H
#define BENCH_BENCHTIMING_H

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// Best of rounds, in milliseconds; setup runs untimed before each round.
inline double best(const std::function<void()> &setup, const std::function<void()> &work,
                   int rounds = 5)
{
    double bestMs = 1e300;
    for (int i = 0; i < rounds; ++i) {
        setup();
        QElapsedTimer t;
        t.start();
        work();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

#endif
