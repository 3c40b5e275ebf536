#ifndef CARTOLA_VELLMAPPARSER_H
#define CARTOLA_VELLMAPPARSER_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

class QIODevice;
class QXmlStreamReader;
class VellMapModel;
class VellRegion;
class VellInterface;
class VellInterfaceTemplate;
class VellInterfaceOutput;
class VellFixture;
class VellFixtureTemplate;
class VellNode;

// Turns start-element, end-element and text events into map records. A
// parse that stops early leaves the records inserted so far in the model;
// records still open are destroyed with the parser. A caller driving the
// events itself must not change the model's records while a parse runs.
class VellMapParser
{
public:
    enum ParseStateEnum {
        StateVellMap,
        StateMapFileVersion,
        StateGeometry,
        StateVMinX,
        StateVMinY,
        StateVMaxX,
        StateVMaxY,
        StateScaleXFit,
        StateScaleYFit,
        StateGeometryXOffset,
        StateGeometryYOffset,
        StateXScale,
        StateYScale,
        StateRegion,
        StateRegionNumber,
        StateRegionName,
        StateRegionColor,
        StateFixtureTemplate,
        StateFixtureTemplateUid,
        StateFixtureTemplateName,
        StateFixtureTemplateLocked,
        StateFixtureTemplateXOffset,
        StateFixtureTemplateYOffset,
        StateNodeList,
        StateNode,
        StateNodeX,
        StateNodeY,
        StateNodeAddr,
        StateInterfaceTemplate,
        StateInterfaceTemplateUid,
        StateInterfaceTemplateName,
        StateInterfaceTemplateLocked,
        StateInterfaceTemplateXOffset,
        StateInterfaceTemplateYOffset,
        StateOutput,
        StateFixture,
        StateFixtureTemplateId,
        StateFixtureName,
        StateFixtureX,
        StateFixtureY,
        StateFixtureTheta,
        StateFixtureBaseAddr,
        StateInterface,
        StateInterfaceUid,
        StateInterfaceTemplateId,
        StateInterfaceRegion,
        StateInterfaceName,
        StateInterfaceX,
        StateInterfaceY,
        StateInterfaceTheta,
        StateInterfaceIp,
        StateInterfaceMac,
        StateInterfaceFlags,
        StateInterfaceSn,
        StateInterfaceVer,
        StateInterfaceUni,
        StateInterfaceVers,
        StateInterfaceId,
        StateMap,
        StateController,
        StateControllerSelf,
        StateControllerName,
        StateControllerIpAddress,
        StateLight,
        StateLightX,
        StateLightY,
        StateLightChannel,
        StateLightController,
        StateLegacySkip,
        StateUnknownSkip
    };

    // Elements nested deeper than this fail the parse: no map comes near it,
    // and the XML reader holds every open element, so a file of nothing but
    // start tags would otherwise take memory many times its size.
    static constexpr int MaxDepth = 256;

    explicit VellMapParser(VellMapModel *model);
    ~VellMapParser();

    VellMapParser(const VellMapParser &) = delete;
    VellMapParser &operator=(const VellMapParser &) = delete;

    // The event handlers; each compares the qualified name only. false
    // stops the parse.
    bool startElement(QStringView qName);
    bool endElement(QStringView qName);
    bool characters(QStringView text);

    // What the last handled event was, with any message appended.
    QString errorString() const;

    // Runs a whole document through the handlers. Syntax errors stop the
    // parse without adding any message of their own.
    bool parse(const QByteArray &data);
    // The same from a seekable device read from its start, pulled a piece
    // at a time so that a large file is never held whole.
    bool parse(QIODevice *source);

private:
    enum EventKind { NoEvent, StartEvent, EndEvent, TextEvent };

    bool run(QXmlStreamReader &reader);
    void noteEvent(EventKind kind, QStringView text);
    bool openChild(ParseStateEnum parent, QStringView qName);
    bool closeElement(ParseStateEnum state, QStringView qName);
    bool setValue(ParseStateEnum state, QStringView text);
    void openController();
    void closeController();
    quint32 distinctLegacySerial(quint32 wanted);
    void markSerialTaken(quint32 serial, quint32 next);
    void insertFixtureTemplate(VellFixtureTemplate *tmpl);
    VellFixtureTemplate *newestFixtureTemplate(quint32 uid);

    VellMapModel *m_model;
    std::vector<ParseStateEnum> m_stateStack;

    // What errorString() reports, kept in parts so that no text is built
    // for events that succeed.
    EventKind m_lastKind = NoEvent;
    QString m_lastText;
    QString m_lastSuffix;

    // Records being read. The parser owns each until it is handed on,
    // except the older layout's output and fixture, which belong to their
    // supply template from the start (see m_ownsOutput / m_ownsFixture).
    VellRegion *m_openRegion = nullptr;
    VellInterface *m_openInterface = nullptr;
    VellInterfaceTemplate *m_openInterfaceTemplate = nullptr;
    VellInterfaceOutput *m_openOutput = nullptr;
    VellFixture *m_openFixture = nullptr;
    VellFixtureTemplate *m_openFixtureTemplate = nullptr;
    VellNode *m_openNode = nullptr;
    bool m_ownsOutput = false;
    bool m_ownsFixture = false;
    quint32 m_legacyControllerId = 0xFFFFFFFF;
    int m_outputCounter = 1;
    // Serial numbers already given, each mapped to a number above it that
    // may be free: every number from a key up to its value is taken. Lets a
    // file repeating one controller id many times load in linear time.
    QHash<quint32, quint32> m_nextSerial;
    bool m_legacySerialsSeeded = false;
    // The newest fixture template under each id, as fixtureTemplates.find()
    // gives it, without walking a crowded bucket for every light.
    QHash<quint32, VellFixtureTemplate *> m_newestTemplate;
    bool m_newestTemplateSeeded = false;
    int m_templatesKnown = 0; // entries of fixtureTemplates the hash reflects
};

#endif
