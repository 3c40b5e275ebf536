/*
 * Turns supply templates and placed supplies into XML elements. write() sends the fields to a sink
 * in a fixed order, and save() wraps a DOM document and parent in such a sink and calls the same
 * write(), so both forms share one layout. Element names and number bases have to agree with the
 * tables and conversions in VellMapParser.
 */
#include "VellInterface.h"

#include "VellXmlWriter.h"

using namespace VellXml;

VellInterfaceTemplate::VellInterfaceTemplate() : name(QStringLiteral("Interface Template")) {}

VellInterfaceTemplate::~VellInterfaceTemplate() = default;

bool VellInterfaceTemplate::save(QDomDocument &doc, QDomElement &parent) const
{
    VellDomSink sink(doc, parent);
    write(sink);
    return true;
}

void VellInterfaceTemplate::write(VellXmlSink &sink) const
{
    sink.startElement(QLatin1String("interfacetemplate"));
    sink.textElement(QLatin1String("uid"), hex(uid));
    sink.textElement(QLatin1String("name"), name);
    sink.textElement(QLatin1String("locked"), flag(locked));
    sink.textElement(QLatin1String("xoffset"), real(xoffset));
    sink.textElement(QLatin1String("yoffset"), real(yoffset));
    // List order matters: the parser numbers outputs by position, starting at 1, and passes over
    // the portnum text.
    for (const VellInterfaceOutput *output : outputs) {
        sink.startElement(QLatin1String("output"));
        sink.textElement(QLatin1String("portnum"), decimal(output->portnum));
        sink.textElement(QLatin1String("porttype"), decimal(output->porttype));
        for (const VellFixture *fixture : output->fixtures)
            fixture->write(sink);
        sink.endElement();
    }
    sink.endElement();
}

// The parser builds supplies with this constructor too, so these texts remain wherever a file
// leaves the element out or blank.
VellInterface::VellInterface()
    : name(QStringLiteral("Interface")),
      ip(QStringLiteral("0.0.0.0")),
      mac(QStringLiteral("BC:BC:DE:AD:BE:EF")),
      id(QStringLiteral("Interface ID String"))
{
}

VellInterface::~VellInterface() = default;

bool VellInterface::save(QDomDocument &doc, QDomElement &parent) const
{
    VellDomSink sink(doc, parent);
    write(sink);
    return true;
}

void VellInterface::write(VellXmlSink &sink) const
{
    sink.startElement(QLatin1String("interface"));
    // Ids, flags and sn are read back in base 16; region, ver and uni in base 10. With the wrong
    // helper here, a region 16 would no longer load as 16.
    sink.textElement(QLatin1String("uid"), hex(uid));
    sink.textElement(QLatin1String("templateid"), hex(templateid));
    sink.textElement(QLatin1String("region"), decimal(region));
    sink.textElement(QLatin1String("name"), name);
    sink.textElement(QLatin1String("x"), real(x));
    sink.textElement(QLatin1String("y"), real(y));
    sink.textElement(QLatin1String("theta"), real(theta));
    sink.textElement(QLatin1String("ip"), ip);
    sink.textElement(QLatin1String("mac"), mac);
    sink.textElement(QLatin1String("flags"), hex(flags));
    sink.textElement(QLatin1String("sn"), hex(sn));
    sink.textElement(QLatin1String("ver"), decimal(ver));
    sink.textElement(QLatin1String("uni"), decimal(uni));
    sink.textElement(QLatin1String("vers"), vers);
    sink.textElement(QLatin1String("id"), id);
    sink.endElement();
}
