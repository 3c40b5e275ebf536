/*
 * Turns a fixture and a fixture template into XML elements and finds the box around a template's
 * nodes. Each save() wraps the caller's document and parent in a DOM sink and hands it to write(),
 * which alone fixes the element names, order and number formats.
 */
#include "VellFixture.h"

#include "VellXmlWriter.h"

using namespace VellXml;

VellFixture::VellFixture() : name(QStringLiteral("Fixture")) {}

VellFixture::~VellFixture() = default;

// The result is true on each call, since write() reports no failure.
bool VellFixture::save(QDomDocument &doc, QDomElement &parent) const
{
    VellDomSink sink(doc, parent);
    write(sink);
    return true;
}

void VellFixture::write(VellXmlSink &sink) const
{
    sink.startElement(QLatin1String("fixture"));
    sink.textElement(QLatin1String("templateid"), hex(templateid));
    sink.textElement(QLatin1String("name"), name);
    sink.textElement(QLatin1String("x"), real(x));
    sink.textElement(QLatin1String("y"), real(y));
    sink.textElement(QLatin1String("theta"), real(theta));
    sink.textElement(QLatin1String("baseaddr"), decimal(baseaddr));
    sink.endElement();
}

VellFixtureTemplate::VellFixtureTemplate() : name(QStringLiteral("Fixture Template")) {}

VellFixtureTemplate::~VellFixtureTemplate() = default;

bool VellFixtureTemplate::save(QDomDocument &doc, QDomElement &parent) const
{
    VellDomSink sink(doc, parent);
    write(sink);
    return true;
}

void VellFixtureTemplate::write(VellXmlSink &sink) const
{
    sink.startElement(QLatin1String("fixturetemplate"));
    sink.textElement(QLatin1String("uid"), hex(uid));
    sink.textElement(QLatin1String("name"), name);
    sink.textElement(QLatin1String("locked"), flag(locked));
    sink.textElement(QLatin1String("xoffset"), real(xoffset));
    sink.textElement(QLatin1String("yoffset"), real(yoffset));
    sink.startElement(QLatin1String("nodelist"));
    // Nodes go out in list order, and an empty list still leaves a nodelist element. Entries must
    // not be null.
    for (const VellNode *node : nodelist) {
        sink.startElement(QLatin1String("node"));
        sink.textElement(QLatin1String("x"), real(node->x));
        sink.textElement(QLatin1String("y"), real(node->y));
        sink.textElement(QLatin1String("addr"), decimal(node->addr));
        sink.endElement();
    }
    sink.endElement();
    sink.endElement();
}

// Uses node coordinates as stored, without adding xoffset or yoffset.
void VellFixtureTemplate::getBounds(double &minx, double &miny, double &maxx, double &maxy) const
{
    if (nodelist.isEmpty()) {
        minx = miny = maxx = maxy = 0;
        return;
    }
    // The inverted start values let the first node set all four bounds, given coordinates within
    // plus or minus 1000000. Nodes (2, 5) and (-1, 3) give x from -1 to 2 and y from 3 to 5.
    double lx = 1000000, ly = 1000000, hx = -1000000, hy = -1000000;
    for (const VellNode *node : nodelist) {
        if (node->x < lx)
            lx = node->x;
        if (node->y < ly)
            ly = node->y;
        if (node->x > hx)
            hx = node->x;
        if (node->y > hy)
            hy = node->y;
    }
    minx = lx;
    miny = ly;
    maxx = hx;
    maxy = hy;
}
