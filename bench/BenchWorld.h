#ifndef BENCH_BENCHWORLD_H
#define BENCH_BENCHWORLD_H

// What the supply benchmarks build alike: the document containers, a map
// canvas with its view and controller, and the supply registry wired to
// them as the main window wires them; and the raw UDP sender that plays
// the supplies' replies. Run inside the private network namespace.

#include <QCoreApplication>
#include <QByteArray>
#include <QColor>
#include <QString>

#include "Canvas.h"
#include "CanvasContainer.h"
#include "CanvasView.h"
#include "ContainerManager.h"
#include "FakeSupply.h"
#include "FixtureContainer.h"
#include "RegionContainer.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

// The parts a benchmark wants beyond the plain world.
struct BenchWorldParts
{
    bool fixtures = false;       // a fixture container
    bool canvasAttached = false; // the controller attached to the containers
};

struct BenchWorld
{
    explicit BenchWorld(BenchWorldParts parts = {})
    {
        regions = std::make_unique<RegionContainer>(&manager, nullptr, QStringLiteral("regions"),
                                                    QColor(Qt::blue));
        if (parts.fixtures)
            fixtures = std::make_unique<FixtureContainer>(&manager, nullptr,
                                                          QStringLiteral("fixtures"));
        templates = std::make_unique<TemplateContainer>(&manager, nullptr,
                                                        QStringLiteral("templates"));
        canvas = std::make_unique<Canvas>();
        view = std::make_unique<CanvasView>(canvas.get());
        canvasContainer = std::make_unique<CanvasContainer>(&manager, canvas.get(), view.get());
        manager.setRegionContainer(regions.get());
        if (fixtures)
            manager.setFixtureContainer(fixtures.get());
        manager.setTemplateContainer(templates.get());
        manager.setCanvasContainer(canvasContainer.get());
        registry = std::make_unique<SupplyContainer>(&manager, nullptr, QStringLiteral("supplies"));
        manager.setSupplyContainer(registry.get());
        registry->attachContainers();
        if (parts.canvasAttached)
            canvasContainer->attachContainers();
    }

    // The registry goes before the canvas it draws on, the canvas before
    // the containers (the members' reverse order, spelt out).
    ~BenchWorld()
    {
        registry.reset();
        canvasContainer.reset();
        view.reset();
        canvas.reset();
        templates.reset();
        fixtures.reset();
    }

    BenchWorld(const BenchWorld &) = delete;
    BenchWorld &operator=(const BenchWorld &) = delete;

    ContainerManager manager;
    std::unique_ptr<RegionContainer> regions;
    std::unique_ptr<FixtureContainer> fixtures;
    std::unique_ptr<TemplateContainer> templates;
    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<CanvasView> view;
    std::unique_ptr<CanvasContainer> canvasContainer;
    std::unique_ptr<SupplyContainer> registry;
};

// Starts the fake, learns the registry's port from its discover broadcast
// and stops the fake answering, so that only the measured datagrams arrive.
inline quint16 learnClientPort(FakeSupply &fake, BenchWorld &w)
{
    fake.start(6038);
    w.registry->discoverSupplies();
    fake.waitForDatagrams(1, 2000);
    const quint16 port = fake.clientPort();
    fake.setAnswering(false);
    return port;
}

// A UDP socket with room for a burst of datagrams either way.
inline int udpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return fd;
}

inline void sendTo(int fd, const QByteArray &data, quint32 address, quint16 port)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    ::sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&a),
             sizeof a);
}

#endif
