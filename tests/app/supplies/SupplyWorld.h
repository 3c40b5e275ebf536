#ifndef TESTS_SUPPLYWORLD_H
#define TESTS_SUPPLYWORLD_H

// A small world for the supply tests: the document containers, a map canvas
// with its view and controller, the registry, and the fake supply on the
// loopback network of the test's own namespace.

#include <QtTest>

#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "FakeSupply.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "MapItem.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "RegionItem.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateCanvasItem.h"
#include "TemplateItem.h"

#include <memory>

namespace R = FakeSupplyReplies;

inline quint32 ip4(const char *dotted)
{
    return R::ipv4(dotted);
}

struct SupplyWorld
{
    explicit SupplyWorld(bool withCanvas = true)
    {
        fakeStarted = fake.start(6038);
        regions = new RegionContainer(&manager, nullptr, QStringLiteral("regions"), Qt::blue);
        fixtures = new FixtureContainer(&manager, nullptr, QStringLiteral("fixtures"));
        manager.setFixtureContainer(fixtures);
        templates = new TemplateContainer(&manager, nullptr, QStringLiteral("templates"));
        manager.setRegionContainer(regions);
        manager.setTemplateContainer(templates);
        if (withCanvas) {
            canvas = new Canvas;
            view = new CanvasView(canvas);
            canvasContainer = new CanvasContainer(&manager, canvas, view);
            manager.setCanvasContainer(canvasContainer);
        }
        registry = new SupplyContainer(&manager, nullptr, QStringLiteral("supplies"));
        manager.setSupplyContainer(registry);
        registry->attachContainers();
        if (canvasContainer)
            canvasContainer->attachContainers();
        // The constructor's discover broadcast tells the fake the library's port.
        if (fake.waitForDatagrams(1, 2000))
            clientPort = fake.clientPort();
    }

    ~SupplyWorld()
    {
        delete registry;
        delete canvasContainer;
        delete view;
        delete canvas;
        delete templates;
        delete fixtures;
        delete regions;
    }

    // A datagram from a supply, handled at once as the poll would.
    void deliver(const QByteArray &reply, const char *from = "127.0.0.2")
    {
        QVERIFY(fake.send(reply, QHostAddress(QHostAddress::LocalHost), clientPort,
                          QHostAddress(QString::fromLatin1(from))));
        registry->parluxkit()->checkSocket();
    }

    PowerSupply *discover(const char *address, quint32 serial, quint16 protocol = 2,
                          const QByteArray &version = "FAKE-1.0",
                          const QByteArray &id = "Fake")
    {
        deliver(R::discoverReply(ip4(address), QByteArray("\x02\x4F\x0A\x12\x34\xFF", 6),
                                 protocol, serial, 7, version, id),
                address);
        return registry->supply(serial);
    }

    // Requests the registry sent since the last call, of one type.
    QList<FakeSupply::Datagram> sent(quint16 type, int atLeast = 0)
    {
        fake.waitForDatagrams(fake.count() + atLeast, atLeast ? 2000 : 50);
        fake.nothingMoreWithin(20);
        return fake.datagrams(type);
    }

    TemplateItem *makeTemplate()
    {
        return templates->createNewTemplate();
    }

    // A template whose bounding rectangle runs from (0, 0) to (w, h): one
    // fixture with nodes at the two corners.
    TemplateItem *makeSizedTemplate(int w, int h)
    {
        FixtureItem *f = fixtures->createNewFixture();
        f->setNodeCount(2);
        f->setNodeLocation(0, 0, 0);
        f->setNodeLocation(1, w - 10, h - 10);
        TemplateItem *t = templates->createNewTemplate();
        t->insertOutput(1, 1);
        t->insertFixture(1, 0, nullptr, nullptr);
        t->setFixture(1, 0, f, new TemplateCanvasItem(templates->templateCanvas()));
        t->setFixtureLocation(0, 0, 1, 0);
        return t;
    }

    // A placeholder placed with t at (x, y).
    PowerSupply *place(TemplateItem *t, double x, double y)
    {
        PowerSupply *s = registry->createNewSupply();
        s->setTemplate(t);
        s->setLocation(x, y);
        return s;
    }

    FakeSupply fake;
    bool fakeStarted = false;
    quint16 clientPort = 0;
    ContainerManager manager;
    RegionContainer *regions = nullptr;
    FixtureContainer *fixtures = nullptr;
    TemplateContainer *templates = nullptr;
    Canvas *canvas = nullptr;
    CanvasView *view = nullptr;
    CanvasContainer *canvasContainer = nullptr;
    SupplyContainer *registry = nullptr;
};

// Packet types of the requests the registry sends.
namespace Req {
inline constexpr quint16 Discover = 0x0001;
inline constexpr quint16 DiscoverPorts = 0x000A;
inline constexpr quint16 BlinkScan = 0x0201;
inline constexpr quint16 BlinkScan2 = 0x0207;
inline constexpr quint16 DMXFrame = 0x0101;
inline constexpr quint16 PortOut = 0x0108;
}

#endif
