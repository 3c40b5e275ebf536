#ifndef TESTS_SUPPLYWORLD_H
#define TESTS_SUPPLYWORLD_H

// A small world for the supply tests: the document containers, a map canvas
// with its view and controller, the registry, and the fake supply on the
// loopback network of the test's own namespace.

#include <QtTest>

#include "../support/SupplyTestWorld.h"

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

struct SupplyWorld : SupplyCanvasWorld
{
    explicit SupplyWorld(bool withCanvas = true) : SupplyCanvasWorld(withCanvas) {}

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
};

#endif
