#ifndef TESTS_SUPPLYTESTWORLD_H
#define TESTS_SUPPLYTESTWORLD_H

// What the supply and map tests build alike: the document containers, the
// supply registry and the fake supply on the loopback network of the
// test's own namespace. SupplyCanvasWorld and SupplyMapWorld add a map
// canvas with its view and controller, as the main window wires them.

#include <QtTest>

#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "DocumentCanvas.h"
#include "FakeSupply.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "MapCanvasView.h"
#include "Parluxkit.h"
#include "PowerSupply.h"
#include "RegionContainer.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

// Packet types of the requests the registry sends.
namespace Req {
inline constexpr quint16 Discover = 0x0001;
inline constexpr quint16 SetIP = 0x0003;
inline constexpr quint16 SetID = 0x0006;
inline constexpr quint16 DiscoverPorts = 0x000A;
inline constexpr quint16 DMXFrame = 0x0101;
inline constexpr quint16 PortOut = 0x0108;
inline constexpr quint16 BlinkScan = 0x0201;
inline constexpr quint16 BlinkScan2 = 0x0207;
}

struct SupplyTestWorld
{
    SupplyTestWorld()
    {
        fakeStarted = fake.start(6038);
        regions = new RegionContainer(&manager, nullptr, QStringLiteral("regions"), Qt::blue);
        fixtures = new FixtureContainer(&manager, nullptr, QStringLiteral("fixtures"));
        templates = new TemplateContainer(&manager, nullptr, QStringLiteral("templates"));
        manager.setRegionContainer(regions);
        manager.setFixtureContainer(fixtures);
        manager.setTemplateContainer(templates);
    }

    // A world deletes the registry (deleteRegistry()) before its canvas.
    ~SupplyTestWorld()
    {
        deleteRegistry();
        delete templates;
        delete fixtures;
        delete regions;
    }

    // Makes the registry and wires it (and controller, if any) to the
    // other containers, as the main window does.
    void startRegistry(CanvasContainer *controller)
    {
        registry = new SupplyContainer(&manager, nullptr, QStringLiteral("supplies"));
        manager.setSupplyContainer(registry);
        registry->attachContainers();
        if (controller)
            controller->attachContainers();
    }

    // The registry's discover broadcast tells the fake the library's port.
    void learnClientPort()
    {
        if (fake.waitForDatagrams(1, 2000))
            clientPort = fake.clientPort();
    }

    void deleteRegistry()
    {
        delete registry;
        registry = nullptr;
    }

    // A datagram from a supply, handled at once as the poll would.
    void deliver(const QByteArray &reply, const char *from = "127.0.0.2")
    {
        QVERIFY(fake.send(reply, QHostAddress(QHostAddress::LocalHost), clientPort,
                          QHostAddress(QString::fromLatin1(from))));
        registry->parluxkit()->checkSocket();
    }

    // A supply template whose bounding rectangle (at scale 10) runs from
    // (0, 0) to (w, h): one fixture with nodes in two opposite corners.
    TemplateItem *makeSizedTemplate(int w, int h, const QString &name = QString())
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
    SupplyContainer *registry = nullptr;
};

// The registry on a plain canvas view (or on no canvas at all), its port
// learnt from the discover broadcast.
struct SupplyCanvasWorld : SupplyTestWorld
{
    explicit SupplyCanvasWorld(bool withCanvas = true)
    {
        if (withCanvas) {
            canvas = new Canvas;
            view = new CanvasView(canvas);
            canvasContainer = new CanvasContainer(&manager, canvas, view);
            manager.setCanvasContainer(canvasContainer);
        }
        startRegistry(canvasContainer);
        learnClientPort();
    }

    ~SupplyCanvasWorld()
    {
        deleteRegistry();
        delete canvasContainer;
        delete view;
        delete canvas;
    }

    Canvas *canvas = nullptr;
    CanvasView *view = nullptr;
    CanvasContainer *canvasContainer = nullptr;
};

// The registry on the map view, with the main window's grid, video size
// and colour sampler. viewSize, when valid, is the view's size from the
// start.
struct SupplyMapWorld : SupplyTestWorld
{
    explicit SupplyMapWorld(const QSize &viewSize = QSize())
    {
        canvas = new Canvas;
        view = new MapCanvasView(canvas, nullptr, QStringLiteral("map view"));
        if (viewSize.isValid())
            view->resize(viewSize);
        controller = new CanvasContainer(&manager, canvas, view);
        manager.setCanvasContainer(controller);
        startRegistry(controller);
        view->setSupplyContainer(registry);
        controller->setGridSpacing(10);
        controller->setVideoSize(720, 480);
        controller->installColourSampler();
    }

    ~SupplyMapWorld() { deleteMap(); }

    // The registry, then the map. A world whose own members are wired to
    // them (the host's window, its actions) calls it before they go.
    void deleteMap()
    {
        deleteRegistry();
        delete controller;
        controller = nullptr;
        delete view;
        view = nullptr;
        delete canvas;
        canvas = nullptr;
    }

    Canvas *canvas = nullptr;
    MapCanvasView *view = nullptr;
    CanvasContainer *controller = nullptr;
};

#endif
