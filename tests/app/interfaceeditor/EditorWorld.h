#ifndef TESTS_EDITORWORLD_H
#define TESTS_EDITORWORLD_H

// The interface editor's world: the document containers, a map canvas and
// its controller, the registry, the fake supply, and the editor itself,
// opened as the main window opens it.

#include <QtTest>

#include "../support/SupplyTestWorld.h"

#include "SupplyDialog.h"
#include "SupplyListBox.h"

#include <memory>

namespace R = FakeSupplyReplies;

struct EditorWorld : SupplyCanvasWorld
{
    ~EditorWorld() { dialog.reset(); }

    SupplyDialog *open()
    {
        settle();
        quiet();
        dialog = std::make_unique<SupplyDialog>(registry, nullptr,
                                                QStringLiteral("supply dialog"));
        list = dialog->supplyList();
        return dialog.get();
    }

    // The list follows the registry once per pass of the event loop.
    static void settle() { QCoreApplication::processEvents(); }

    // A supply that answers the discovery: protocol 2, with the given ports
    // (type 0) once its ports reply arrives.
    PowerSupply *discover(const char *address, quint32 serial, const QByteArray &id = "Real",
                          const QList<quint8> &ports = {1},
                          const QByteArray &version = "FAKE-1.0")
    {
        const quint32 ip = R::ipv4(address);
        deliver(R::discoverReply(ip, QByteArray("\x00\x50\xC2\x00\x00\x07", 6), 2, serial, 0,
                                 version, id),
                address);
        QList<R::PortEntry> entries;
        for (quint8 p : ports)
            entries.append({p, 0});
        if (!ports.isEmpty())
            deliver(R::portsReply(ip, entries), address);
        settle();
        return registry->supply(serial);
    }

    PowerSupply *placeholder(const QString &name, TemplateItem *placedWith = nullptr)
    {
        PowerSupply *s = registry->createNewSupply();
        s->setIDString(name);
        if (placedWith) {
            s->setTemplate(placedWith);
            s->setLocation(100, 100);
        }
        settle();
        return s;
    }

    // Forgets what was sent so far, the datagrams still in flight included.
    void quiet()
    {
        fake.nothingMoreWithin(20);
        fake.clear();
    }

    // Everything the program sent since quiet(), once it is quiet.
    QList<FakeSupply::Datagram> sent()
    {
        fake.nothingMoreWithin(30);
        return fake.datagrams();
    }

    QList<FakeSupply::Datagram> sentTo(const char *address)
    {
        QList<FakeSupply::Datagram> to;
        for (const auto &d : sent())
            if (d.destination == QHostAddress(QString::fromLatin1(address)))
                to.append(d);
        return to;
    }

    int rowOf(const PowerSupply *s) const
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->supplyAt(i) == s)
                return i;
        return -1;
    }

    std::unique_ptr<SupplyDialog> dialog;
    SupplyListBox *list = nullptr;
};

#endif
