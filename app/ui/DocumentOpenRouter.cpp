#include "DocumentOpenRouter.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QPointer>

DocumentOpenRouter::DocumentOpenRouter(Loader loader, QObject *parent)
    : QObject(parent), m_loader(std::move(loader))
{
}

DocumentOpenRouter::~DocumentOpenRouter() = default;

void DocumentOpenRouter::install()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void DocumentOpenRouter::request(const QString &path)
{
    m_queue.append(path);
    if (m_loading)
        return;
    m_loading = true;
    // A load may end with the window, and this router with it: the loader
    // runs from a copy, and the loop stops once the router is gone.
    const QPointer<DocumentOpenRouter> alive(this);
    const Loader loader = m_loader;
    while (alive && !m_queue.isEmpty()) {
        const QString next = m_queue.takeFirst();
        if (loader)
            loader(next);
    }
    if (alive)
        m_loading = false;
}

bool DocumentOpenRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (!path.isEmpty())
            request(path);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString mapPathFromArguments(const QStringList &arguments)
{
    return arguments.size() == 2 ? arguments.at(1) : QString();
}
