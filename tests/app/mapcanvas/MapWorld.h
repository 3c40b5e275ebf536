#ifndef TESTS_MAPWORLD_H
#define TESTS_MAPWORLD_H

// The map as the main window wires it: the document containers, the map
// canvas with its view and controller, the supply registry, and the fake
// supply on the loopback network of the test's own namespace.

#include <QtTest>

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

namespace Req {
inline constexpr quint16 PortOut = 0x0108;
}

struct MapWorld
{
    MapWorld()
    {
        fakeStarted = fake.start(6038);
        canvas = new Canvas;
        view = new MapCanvasView(canvas, nullptr, QStringLiteral("map view"));
        view->resize(900, 700);
        templates = new TemplateContainer(&manager, nullptr, QStringLiteral("templates"));
        fixtures = new FixtureContainer(&manager, nullptr, QStringLiteral("fixtures"));
        regions = new RegionContainer(&manager, nullptr, QStringLiteral("regions"), Qt::blue);
        manager.setTemplateContainer(templates);
        manager.setFixtureContainer(fixtures);
        manager.setRegionContainer(regions);
        controller = new CanvasContainer(&manager, canvas, view);
        manager.setCanvasContainer(controller);
        registry = new SupplyContainer(&manager, nullptr, QStringLiteral("supplies"));
        manager.setSupplyContainer(registry);
        registry->attachContainers();
        controller->attachContainers();
        view->setSupplyContainer(registry);
        controller->setGridSpacing(10);
        controller->setVideoSize(720, 480);
        controller->installColourSampler();
        if (fake.waitForDatagrams(1, 2000))
            clientPort = fake.clientPort();
        fake.clear();
    }

    ~MapWorld()
    {
        delete registry;
        delete controller;
        delete view;
        delete canvas;
        delete regions;
        delete templates;
        delete fixtures;
    }

    // A supply template whose bounding rectangle at scale 10 runs from
    // (0, 0) to (w, h): one fixture with nodes in two opposite corners.
    TemplateItem *makeTemplate(int w = 100, int h = 50, const QString &name = QString())
    {
        FixtureItem *f = fixtures->createNewFixture();
        f->setNodeCount(2);
        f->setNodeLocation(0, 0, 0);
        f->setNodeLocation(1, w - 10, h - 10);
        TemplateItem *t = templates->createNewTemplate();
        if (!name.isEmpty())
            t->setName(name);
        t->insertOutput(1, 1);
        t->insertFixture(1, 0, nullptr, nullptr);
        t->setFixture(1, 0, f, DocumentCanvas::createSlotItem(templates->templateCanvas()));
        t->setFixtureLocation(0, 0, 1, 0);
        return t;
    }

    PowerSupply *place(TemplateItem *t, double x, double y)
    {
        PowerSupply *s = registry->createNewSupply();
        s->setTemplate(t);
        s->setLocation(x, y);
        return s;
    }

    // A datagram from a supply, handled at once as the poll would.
    void deliver(const QByteArray &reply, const char *from)
    {
        QVERIFY(fake.send(reply, QHostAddress(QHostAddress::LocalHost), clientPort,
                          QHostAddress(QString::fromLatin1(from))));
        registry->parluxkit()->checkSocket();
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

    FakeSupply fake;
    bool fakeStarted = false;
    quint16 clientPort = 0;
    ContainerManager manager;
    Canvas *canvas = nullptr;
    MapCanvasView *view = nullptr;
    TemplateContainer *templates = nullptr;
    FixtureContainer *fixtures = nullptr;
    RegionContainer *regions = nullptr;
    CanvasContainer *controller = nullptr;
    SupplyContainer *registry = nullptr;
};

#endif
