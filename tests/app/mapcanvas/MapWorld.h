#ifndef TESTS_MAPWORLD_H
#define TESTS_MAPWORLD_H

// The map as the main window wires it: the document containers, the map
// canvas with its view and controller, the supply registry, and the fake
// supply on the loopback network of the test's own namespace.

#include <QtTest>

#include "../support/SupplyTestWorld.h"

#include "Canvas.h"
#include "CanvasContainer.h"
#include "ContainerManager.h"
#include "DocumentCanvas.h"
#include "FakeSupply.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "MapCanvasView.h"
#include "MapItem.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

namespace R = FakeSupplyReplies;

struct MapWorld : SupplyMapWorld
{
    MapWorld() : SupplyMapWorld(QSize(900, 700))
    {
        learnClientPort();
        fake.clear();
    }

    TemplateItem *makeTemplate(int w = 100, int h = 50, const QString &name = QString())
    {
        return makeSizedTemplate(w, h, name);
    }

    // A supply of the network (protocol 2) with one port of type 1.
    PowerSupply *discover(const char *address, quint32 serial, const QByteArray &id = "Fake")
    {
        const quint32 a = R::ipv4(address);
        deliver(R::discoverReply(a, QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6), 2, serial, 7,
                                 "FAKE-1.0", id),
                address);
        givePorts(address);
        return registry->supply(serial);
    }

    // Forgets what was sent so far, once it has arrived.
    void settle()
    {
        fake.nothingMoreWithin(30);
        fake.clear();
    }

    // The ports reply of a supply: one port of type 1.
    void givePorts(const char *address) { deliver(R::portsReply(R::ipv4(address), {{1, 1}}), address); }

    // Port-out frames sent to address since the last clear, as the colour
    // of their first node.
    QList<QColor> framesTo(const char *address)
    {
        fake.nothingMoreWithin(30);
        QList<QColor> colours;
        for (const FakeSupply::Datagram &d : fake.datagrams(Req::PortOut)) {
            if (d.destination != QHostAddress(QString::fromLatin1(address)) || d.data.size() < 19)
                continue;
            colours.append(QColor(quint8(d.data.at(d.data.size() - 513)),
                                  quint8(d.data.at(d.data.size() - 512)),
                                  quint8(d.data.at(d.data.size() - 511))));
        }
        return colours;
    }
};

#endif
