#ifndef ZELM_DOCUMENTOPENROUTER_H
#define ZELM_DOCUMENTOPENROUTER_H

#include <QObject>
#include <QStringList>

#include <functional>

// Takes the desktop's requests to open documents (QFileOpenEvent, sent to
// the application) and hands each path to the loader, in the order asked,
// one load at a time. A load may run a modal box, and so a nested event
// loop in which further requests arrive: those only join the queue, and
// the next load starts once the current one has returned.
class DocumentOpenRouter : public QObject
{
    Q_OBJECT
public:
    using Loader = std::function<void(const QString &path)>;

    explicit DocumentOpenRouter(Loader loader, QObject *parent = nullptr);
    ~DocumentOpenRouter() override;

    // Starts filtering the application's events.
    void install();
    // Queues path and, unless a load is running, loads the queue.
    void request(const QString &path);
    int pending() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Loader m_loader;
    QStringList m_queue;
    bool m_loading = false;
};

// The map to open from the program's arguments (the program name first,
// the toolkit's own options already taken out): the one argument when
// there is exactly one, else none.
QString mapPathFromArguments(const QStringList &arguments);

#endif
