/*
 * Reads map files into a VellMapModel with a stack of states, one per open element. run() pulls
 * XML events: a start tag looks up the new state in the parent's child table and may open a
 * record, text is converted into a field of the open record, and an end tag hands the finished
 * record to the model or to its parent record. Two layouts share this path, the current one under
 * vellmap and an older one under map, whose controllers and lights are turned into the current
 * record types. Open records belong to the parser until handed over. Any step that returns false
 * ends the parse.
 */
#include "VellMapParser.h"

#include "VellMapModel.h"
#include "VellXmlInput.h"

#include <QColor>
#include <QVarLengthArray>
#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

using State = VellMapParser::ParseStateEnum;

// Maps one element name to the state it opens. Several names may lead to the same state, which is
// how the short spellings of the older layout work.
struct Child
{
    const char16_t *name;
    State state;
};

// A view of one of the static tables below; it owns nothing. A null pointer with size 0 stands for
// a state without recognised children.
struct ChildTable
{
    const Child *entries;
    size_t size;
};

// Takes the row count from the array type, so a table can grow without a count to keep in step.
template <size_t N>
constexpr ChildTable tableOf(const Child (&entries)[N])
{
    return {entries, N};
}

// A new element needs a row here and its own state. A value also needs a case in setValue(); a
// structure needs one in childrenOf() and isStructureState(), and if it holds a record, cases in
// openChild() and closeElement().
const Child kVellMapChildren[] = {
    {u"mapfileversion", VellMapParser::StateMapFileVersion},
    {u"geometry", VellMapParser::StateGeometry},
    {u"region", VellMapParser::StateRegion},
    {u"fixturetemplate", VellMapParser::StateFixtureTemplate},
    {u"interfacetemplate", VellMapParser::StateInterfaceTemplate},
    {u"interface", VellMapParser::StateInterface},
};

const Child kGeometryChildren[] = {
    {u"vminx", VellMapParser::StateVMinX},
    {u"vminy", VellMapParser::StateVMinY},
    {u"vmaxx", VellMapParser::StateVMaxX},
    {u"vmaxy", VellMapParser::StateVMaxY},
    {u"scalexfit", VellMapParser::StateScaleXFit},
    {u"scaleyfit", VellMapParser::StateScaleYFit},
    {u"xoffset", VellMapParser::StateGeometryXOffset},
    {u"yoffset", VellMapParser::StateGeometryYOffset},
    {u"xscale", VellMapParser::StateXScale},
    {u"yscale", VellMapParser::StateYScale},
};

// The same word can mean different things under different parents: name here is a region's name,
// while under a fixture it leads to another state. That is why lookups go through the parent's
// table.
const Child kRegionChildren[] = {
    {u"number", VellMapParser::StateRegionNumber},
    {u"name", VellMapParser::StateRegionName},
    {u"color", VellMapParser::StateRegionColor},
};

const Child kFixtureTemplateChildren[] = {
    {u"uid", VellMapParser::StateFixtureTemplateUid},
    {u"name", VellMapParser::StateFixtureTemplateName},
    {u"locked", VellMapParser::StateFixtureTemplateLocked},
    {u"xoffset", VellMapParser::StateFixtureTemplateXOffset},
    {u"yoffset", VellMapParser::StateFixtureTemplateYOffset},
    {u"nodelist", VellMapParser::StateNodeList},
};

const Child kNodeListChildren[] = {
    {u"node", VellMapParser::StateNode},
};

const Child kNodeChildren[] = {
    {u"x", VellMapParser::StateNodeX},
    {u"y", VellMapParser::StateNodeY},
    {u"addr", VellMapParser::StateNodeAddr},
};

const Child kInterfaceTemplateChildren[] = {
    {u"uid", VellMapParser::StateInterfaceTemplateUid},
    {u"name", VellMapParser::StateInterfaceTemplateName},
    {u"locked", VellMapParser::StateInterfaceTemplateLocked},
    {u"xoffset", VellMapParser::StateInterfaceTemplateXOffset},
    {u"yoffset", VellMapParser::StateInterfaceTemplateYOffset},
    {u"output", VellMapParser::StateOutput},
};

// Only fixtures are recognised. The portnum and porttype elements become skipped elements, and
// openChild() numbers outputs by their position instead.
const Child kOutputChildren[] = {
    {u"fixture", VellMapParser::StateFixture},
};

const Child kFixtureChildren[] = {
    {u"templateid", VellMapParser::StateFixtureTemplateId},
    {u"name", VellMapParser::StateFixtureName},
    {u"x", VellMapParser::StateFixtureX},
    {u"y", VellMapParser::StateFixtureY},
    {u"theta", VellMapParser::StateFixtureTheta},
    {u"baseaddr", VellMapParser::StateFixtureBaseAddr},
};

const Child kInterfaceChildren[] = {
    {u"uid", VellMapParser::StateInterfaceUid},
    {u"templateid", VellMapParser::StateInterfaceTemplateId},
    {u"region", VellMapParser::StateInterfaceRegion},
    {u"name", VellMapParser::StateInterfaceName},
    {u"x", VellMapParser::StateInterfaceX},
    {u"y", VellMapParser::StateInterfaceY},
    {u"theta", VellMapParser::StateInterfaceTheta},
    {u"ip", VellMapParser::StateInterfaceIp},
    {u"mac", VellMapParser::StateInterfaceMac},
    {u"flags", VellMapParser::StateInterfaceFlags},
    {u"sn", VellMapParser::StateInterfaceSn},
    {u"ver", VellMapParser::StateInterfaceVer},
    {u"uni", VellMapParser::StateInterfaceUni},
    {u"vers", VellMapParser::StateInterfaceVers},
    {u"id", VellMapParser::StateInterfaceId},
};

// The older layout, with long and short spellings of the same elements. A controller directly
// under map is a structure that opens records; inside a light the same word is a plain value.
const Child kMapChildren[] = {
    {u"controller", VellMapParser::StateController},
    {u"c", VellMapParser::StateController},
    {u"light", VellMapParser::StateLight},
    {u"l", VellMapParser::StateLight},
};

const Child kControllerChildren[] = {
    {u"ipaddress", VellMapParser::StateControllerIpAddress},
    {u"ip", VellMapParser::StateControllerIpAddress},
    {u"name", VellMapParser::StateControllerName},
    {u"n", VellMapParser::StateControllerName},
    {u"self", VellMapParser::StateControllerSelf},
    {u"s", VellMapParser::StateControllerSelf},
};

// Here controller and c hold the id of the controller the light belongs to, matched on closing the
// light with the uid that controller got from self or s.
const Child kLightChildren[] = {
    {u"channel", VellMapParser::StateLightChannel},
    {u"ch", VellMapParser::StateLightChannel},
    {u"x", VellMapParser::StateLightX},
    {u"y", VellMapParser::StateLightY},
    {u"controller", VellMapParser::StateLightController},
    {u"c", VellMapParser::StateLightController},
};

// The recognised children of a structure state.
ChildTable childrenOf(State parent)
{
    switch (parent) {
    case VellMapParser::StateVellMap:
        return tableOf(kVellMapChildren);
    case VellMapParser::StateGeometry:
        return tableOf(kGeometryChildren);
    case VellMapParser::StateRegion:
        return tableOf(kRegionChildren);
    case VellMapParser::StateFixtureTemplate:
        return tableOf(kFixtureTemplateChildren);
    case VellMapParser::StateNodeList:
        return tableOf(kNodeListChildren);
    case VellMapParser::StateNode:
        return tableOf(kNodeChildren);
    case VellMapParser::StateInterfaceTemplate:
        return tableOf(kInterfaceTemplateChildren);
    case VellMapParser::StateOutput:
        return tableOf(kOutputChildren);
    case VellMapParser::StateFixture:
        return tableOf(kFixtureChildren);
    case VellMapParser::StateInterface:
        return tableOf(kInterfaceChildren);
    case VellMapParser::StateMap:
        return tableOf(kMapChildren);
    case VellMapParser::StateController:
        return tableOf(kControllerChildren);
    case VellMapParser::StateLight:
        return tableOf(kLightChildren);
    // Value states and skipped elements land here, so no name is recognised below them and
    // openChild() decides whether the element is tolerated.
    default:
        return {nullptr, 0};
    }
}

// false when the name is not a recognised child of parent.
bool childState(State parent, QStringView qName, State *child)
{
    const ChildTable table = childrenOf(parent);
    // A linear scan is enough, as the longest table has 15 rows. The comparison is case-sensitive:
    // Region does not match region.
    for (size_t i = 0; i < table.size; ++i) {
        if (qName == QStringView(table.entries[i].name)) {
            *child = table.entries[i].state;
            return true;
        }
    }
    return false;
}

// Parents in the current layout under which an unknown element is skipped instead of failing the
// parse. Being listed here does not cover the unknown element's own children.
bool isStructureState(State s)
{
    switch (s) {
    case VellMapParser::StateVellMap:
    case VellMapParser::StateGeometry:
    case VellMapParser::StateRegion:
    case VellMapParser::StateFixtureTemplate:
    case VellMapParser::StateNodeList:
    case VellMapParser::StateNode:
    case VellMapParser::StateInterfaceTemplate:
    case VellMapParser::StateOutput:
    case VellMapParser::StateFixture:
    case VellMapParser::StateInterface:
        return true;
    default:
        return false;
    }
}

// StateLegacySkip counts as a structure itself, so skipped elements of the older layout may nest,
// unlike those of the current layout.
bool isLegacyStructureState(State s)
{
    return s == VellMapParser::StateMap || s == VellMapParser::StateController
        || s == VellMapParser::StateLight || s == VellMapParser::StateLegacySkip;
}

// Value conversions. Ids, serial numbers, flags and region numbers are 32-bit
// in files: a value that does not fit fails like one that does not parse.
bool toHex(QStringView t, quint32 *v)
{
    // Writes to the target only on success, as do the conversions below, so a failed value leaves
    // the field as it was. FF gives 255; 100000000 needs 33 bits and fails.
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (ok)
        *v = value;
    return ok;
}

// A minus sign makes the conversion fail, so -1 is rejected and does not wrap to 4294967295.
bool toUnsigned(QStringView t, quint32 *v)
{
    bool ok = false;
    const uint value = t.toUInt(&ok, 10);
    if (ok)
        *v = value;
    return ok;
}

bool toSigned(QStringView t, int *v)
{
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    if (ok)
        *v = value;
    return ok;
}

// The conversion uses the C locale, so the decimal sign is a dot whatever the user's settings are.
bool toReal(QStringView t, double *v)
{
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (ok)
        *v = value;
    return ok;
}

// Any integer other than 0 means true, so 1, 2 and -1 are all true. A word such as true is not an
// integer and fails.
bool toFlag(QStringView t, bool *v)
{
    int value = 0;
    if (!toSigned(t, &value))
        return false;
    *v = value != 0;
    return true;
}

// Older files hold whole-number coordinates: 12 becomes 12.0, while 12.5 fails and ends the parse.
bool toLegacyCoordinate(QStringView t, double *v)
{
    int value = 0;
    if (!toSigned(t, &value))
        return false;
    *v = value;
    return true;
}

class EmptyEntityResolver : public QXmlStreamEntityResolver
{
public:
    // Undeclared entities are left out of the text instead of failing.
    QString resolveUndeclaredEntity(const QString &) override { return QStringLiteral(""); }
};

// For slots the parser owns outright; deleting a null slot does nothing. The output and fixture
// slots must not go through here, because they may point at records a template already owns.
template <typename T>
void replaceOpen(T *&slot, T *record)
{
    delete slot;
    slot = record;
}

} // namespace

// The model is borrowed and has to outlive the parser. The reserve spares regrowth at usual depths
// and is not a limit; MaxDepth is.
VellMapParser::VellMapParser(VellMapModel *model) : m_model(model)
{
    m_stateStack.reserve(16);
}

// Frees what a stopped parse left open. Slots are set to null when their record is handed over, so
// nothing in the model is deleted here.
VellMapParser::~VellMapParser()
{
    delete m_openRegion;
    delete m_openInterface;
    delete m_openInterfaceTemplate;
    delete m_openFixtureTemplate;
    delete m_openNode;
    // After a controller, these two pointers refer to records inside its supply template. Without
    // the flags they would be deleted twice.
    if (m_ownsOutput)
        delete m_openOutput;
    if (m_ownsFixture)
        delete m_openFixture;
}

// Remembers the latest event for errorString(). It also clears the suffix, so callers must call it
// before they set one. Whitespace-only text is not noted, which leaves the last meaningful event
// in place.
void VellMapParser::noteEvent(EventKind kind, QStringView text)
{
    m_lastKind = kind;
    // Reuses the buffer: this runs for every event of a large file.
    m_lastText.resize(text.size());
    std::copy(text.begin(), text.end(), m_lastText.data());
    if (!m_lastSuffix.isEmpty())
        m_lastSuffix.clear();
}

// Describes the last event seen, which for a rejected event is the event itself. For malformed XML
// it is the last event before the error, and the result is empty if the document failed before its
// first tag.
QString VellMapParser::errorString() const
{
    switch (m_lastKind) {
    case StartEvent:
        return QStringLiteral("startElement: ") + m_lastText + m_lastSuffix;
    case EndEvent:
        return QStringLiteral("endElement: ") + m_lastText + m_lastSuffix;
    case TextEvent:
        return QStringLiteral("characters: ") + m_lastText + m_lastSuffix;
    case NoEvent:
        break;
    }
    return QString();
}

bool VellMapParser::startElement(QStringView qName)
{
    noteEvent(StartEvent, qName);
    // An empty stack means this is the root element, and its name picks the layout for the rest of
    // the document.
    if (m_stateStack.empty()) {
        if (qName == u"vellmap") {
            m_stateStack.push_back(StateVellMap);
            return true;
        }
        if (qName == u"map") {
            m_stateStack.push_back(StateMap);
            return true;
        }
        m_lastSuffix = QStringLiteral("Unable to parse map start tag.")
            + QString::number(m_stateStack.size());
        return false;
    }
    // Skipped elements of the older layout can nest without a limit of their own, so this check is
    // what bounds the stack.
    if (m_stateStack.size() >= size_t(MaxDepth))
        return false;
    return openChild(m_stateStack.back(), qName);
}

// Pushes one state for each accepted element and creates the record when the element stands for
// one. A false return pushes nothing and ends the parse.
bool VellMapParser::openChild(ParseStateEnum parent, QStringView qName)
{
    ParseStateEnum child;
    if (!childState(parent, qName, &child)) {
        // An unknown element may hold text here but no elements of its own: StateUnknownSkip is in
        // neither structure list, so a child of it reaches the final return false. The older
        // layout accepts such children.
        if (isStructureState(parent)) {
            if (parent == StateVellMap)
                m_lastSuffix = QStringLiteral("Unable to parse data.");
            m_stateStack.push_back(StateUnknownSkip);
            return true;
        }
        if (isLegacyStructureState(parent)) {
            m_stateStack.push_back(StateLegacySkip);
            return true;
        }
        // An element inside a value element or a skipped element.
        return false;
    }

    // Value elements are pushed as well: characters() finds the target field from the top of the
    // stack, and endElement() pops one state for each end tag.
    m_stateStack.push_back(child);
    // Opening a record while one is still open only happens when the events
    // do not pair up; the stale record was never handed on, so drop it.
    switch (child) {
    case StateRegion:
        replaceOpen(m_openRegion, new VellRegion);
        break;
    case StateFixtureTemplate:
        replaceOpen(m_openFixtureTemplate, new VellFixtureTemplate);
        break;
    case StateNode:
    case StateLight:
        replaceOpen(m_openNode, new VellNode);
        // Forgets the previous light's controller, so that a light naming none does not join that
        // one's template. The reset value equals the default uid, so it matches a template that
        // was never given an id.
        if (child == StateLight)
            m_legacyControllerId = 0xFFFFFFFF;
        break;
    case StateInterfaceTemplate:
        replaceOpen(m_openInterfaceTemplate, new VellInterfaceTemplate);
        // Numbering restarts for each template: its first output gets portnum 1, its third gets 3.
        m_outputCounter = 1;
        break;
    case StateOutput: {
        auto *output = new VellInterfaceOutput;
        output->portnum = quint8(m_outputCounter);
        output->porttype = 0;
        ++m_outputCounter;
        // A pointer left over from a controller is simply overwritten, since its template owns
        // that output. Setting the flag afterwards marks the new one as the parser's to free or
        // hand on.
        if (m_ownsOutput)
            delete m_openOutput;
        m_openOutput = output;
        m_ownsOutput = true;
        break;
    }
    case StateFixture:
        if (m_ownsFixture)
            delete m_openFixture;
        m_openFixture = new VellFixture;
        m_ownsFixture = true;
        break;
    case StateInterface:
        replaceOpen(m_openInterface, new VellInterface);
        break;
    case StateController:
        openController();
        break;
    default:
        break;
    }
    return true;
}

// Builds the current-layout records for one older controller: a supply, a supply template with one
// output holding one fixture, and an empty fixture template that the lights fill later. A stale
// supply template goes first and takes its own output and fixture with it; the flags keep the
// parser from deleting those again.
void VellMapParser::openController()
{
    replaceOpen(m_openInterface, new VellInterface);
    replaceOpen(m_openInterfaceTemplate, new VellInterfaceTemplate);
    replaceOpen(m_openFixtureTemplate, new VellFixtureTemplate);
    if (m_ownsOutput)
        delete m_openOutput;
    if (m_ownsFixture)
        delete m_openFixture;

    // The one output and fixture belong to the supply template from the
    // start; the parser keeps pointing at them after the controller closes
    // (a light's controller id needs a controller read earlier) but must
    // never destroy them.
    m_openFixture = new VellFixture;
    m_openOutput = new VellInterfaceOutput;
    m_openOutput->portnum = 1;
    m_openOutput->porttype = 0;
    m_openOutput->fixtures.append(m_openFixture);
    m_openInterfaceTemplate->outputs.append(m_openOutput);
    m_ownsOutput = false;
    m_ownsFixture = false;
}

// Returns a serial no supply uses yet and marks it taken. m_nextSerial maps a taken number to a
// candidate above it. With 5 and 6 taken, asking for 5 follows 5 to 6 to 7 and returns 7; then 5,
// 6 and 7 all point to 8, so the next request for 5 takes one hop. Without that shortening, many
// controllers with the same id would walk an ever longer chain.
quint32 VellMapParser::distinctLegacySerial(quint32 wanted)
{
    // Done at the first controller, so files in the current layout skip the walk. It also covers
    // supplies the model held before this parse. A controller without an id asks for 0xFFFFFFFF
    // and therefore gets 0 if that is free.
    if (!m_legacySerialsSeeded) {
        // 0xFFFFFFFF is the "no serial" default and wraps the document's id
        // counter to 0 when it bumps past it.
        markSerialTaken(0xFFFFFFFF, 0);
        for (const auto &e : m_model->interfaces)
            markSerialTaken(e.second->sn, e.second->sn + 1);
        m_legacySerialsSeeded = true;
    }
    // The first free number from wanted upwards (wrapping past 0xFFFFFFFF).
    QVarLengthArray<quint32, 16> path;
    quint32 serial = wanted;
    for (auto it = m_nextSerial.constFind(serial); it != m_nextSerial.constEnd();
         it = m_nextSerial.constFind(serial)) {
        path.append(serial);
        serial = it.value();
    }
    // Everything on the way is taken now up to serial itself.
    for (const quint32 taken : path)
        m_nextSerial[taken] = serial + 1;
    markSerialTaken(serial, serial + 1);
    return serial;
}

void VellMapParser::markSerialTaken(quint32 serial, quint32 next)
{
    // A number already taken keeps its (possibly further) candidate.
    if (!m_nextSerial.contains(serial))
        m_nextSerial.insert(serial, next);
}

// Insertions by the parser go through here so that the index and its count stay in step with the
// dictionary; otherwise newestFixtureTemplate() would rebuild the index at its next call. Before
// the first light there is no index to update.
void VellMapParser::insertFixtureTemplate(VellFixtureTemplate *tmpl)
{
    m_model->fixtureTemplates.insert(tmpl->uid, tmpl);
    if (m_newestTemplateSeeded) {
        m_newestTemplate.insert(tmpl->uid, tmpl);
        ++m_templatesKnown;
    }
}

// Finds the template a light belongs to. If two templates share a uid, the one inserted later
// wins. The index spares a dictionary search for every light of a large map.
VellFixtureTemplate *VellMapParser::newestFixtureTemplate(quint32 uid)
{
    // Rebuilt when the dictionary changed behind the parser's back (only a
    // caller driving the events itself can do that).
    if (!m_newestTemplateSeeded || m_model->fixtureTemplates.count() != m_templatesKnown) {
        m_newestTemplate.clear();
        // A walk visits the newest entry under a key first.
        for (const auto &e : m_model->fixtureTemplates)
            if (!m_newestTemplate.contains(e.first))
                m_newestTemplate.insert(e.first, e.second);
        // The remembered count is how later changes are noticed: any difference from the
        // dictionary's count causes a rebuild.
        m_newestTemplateSeeded = true;
        m_templatesKnown = m_model->fixtureTemplates.count();
    }
    return m_newestTemplate.value(uid, nullptr);
}

// Hands the three records over to the model under the ids read so far. The output and fixture
// pointers stay set, because setValue() takes a non-null fixture as the sign that a controller
// came before the light.
void VellMapParser::closeController()
{
    // The older layout has no serial numbers; the document keys supplies by
    // serial number, so each controller gets its own: its id, or the next
    // free number above it when another supply already has that one.
    m_openInterface->sn = distinctLegacySerial(m_openInterface->uid);

    m_model->interfaces.insert(m_openInterface->uid, m_openInterface);
    m_model->interfaceTemplates.insert(m_openInterfaceTemplate->uid, m_openInterfaceTemplate);
    insertFixtureTemplate(m_openFixtureTemplate);
    // Ownership has passed to the model, so these must be cleared or the destructor would delete
    // records the model still holds.
    m_openInterface = nullptr;
    m_openInterfaceTemplate = nullptr;
    m_openFixtureTemplate = nullptr;
}

bool VellMapParser::endElement(QStringView qName)
{
    noteEvent(EndEvent, qName);
    if (m_stateStack.empty())
        return false;
    // The state is popped whatever closeElement() returns. The vellmap root carries no record, so
    // its end tag needs no further work.
    const ParseStateEnum state = m_stateStack.back();
    m_stateStack.pop_back();
    if (qName == u"vellmap")
        return true;
    return closeElement(state, qName);
}

// Finishes a record when both the popped state and the tag name fit; with a mismatch the record
// stays open and the parser keeps owning it. Records enter the dictionaries here and not at the
// start tag because their key, such as uid or number, is one of their children and can come at any
// position.
bool VellMapParser::closeElement(ParseStateEnum state, QStringView qName)
{
    switch (state) {
    case StateRegion:
        if (qName == u"region" && m_openRegion) {
            m_model->regions.insert(m_openRegion->number, m_openRegion);
            m_openRegion = nullptr;
        }
        break;
    case StateFixtureTemplate:
        if (qName == u"fixturetemplate" && m_openFixtureTemplate) {
            insertFixtureTemplate(m_openFixtureTemplate);
            m_openFixtureTemplate = nullptr;
        }
        break;
    case StateNode:
        if (qName == u"node") {
            // Nothing could take the node, so the parse fails. The node stays in its slot and the
            // destructor frees it.
            if (!m_openFixtureTemplate)
                return false;
            if (m_openNode)
                m_openFixtureTemplate->nodelist.append(m_openNode);
            m_openNode = nullptr;
        }
        break;
    case StateInterfaceTemplate:
        if (qName == u"interfacetemplate" && m_openInterfaceTemplate) {
            m_model->interfaceTemplates.insert(m_openInterfaceTemplate->uid,
                                               m_openInterfaceTemplate);
            m_openInterfaceTemplate = nullptr;
        }
        break;
    case StateOutput:
        if (qName == u"output") {
            if (!m_openInterfaceTemplate)
                return false;
            // An output that is not owned already sits in a controller's template; appending it
            // again would give it two owners.
            if (m_openOutput && m_ownsOutput)
                m_openInterfaceTemplate->outputs.append(m_openOutput);
            m_openOutput = nullptr;
            m_ownsOutput = false;
        }
        break;
    case StateFixture:
        if (qName == u"fixture") {
            if (!m_openOutput)
                return false;
            // The same rule as for outputs: only a fixture opened by its own element is handed on
            // here.
            if (m_openFixture && m_ownsFixture)
                m_openOutput->fixtures.append(m_openFixture);
            m_openFixture = nullptr;
            m_ownsFixture = false;
        }
        break;
    case StateInterface:
        if (qName == u"interface" && m_openInterface) {
            m_model->interfaces.insert(m_openInterface->uid, m_openInterface);
            // The walk over existing supplies is not repeated once done, so a supply added later
            // has to register its serial here. Otherwise a following controller could be given the
            // same one.
            if (m_legacySerialsSeeded)
                markSerialTaken(m_openInterface->sn, m_openInterface->sn + 1);
            m_openInterface = nullptr;
        }
        break;
    case StateController:
        if ((qName == u"controller" || qName == u"c") && m_openInterface)
            closeController();
        break;
    case StateLight:
        if (qName == u"light" || qName == u"l") {
            // The light goes to a template already in the model, which means its controller has to
            // be closed earlier in the file. An id without a template ends the parse.
            VellFixtureTemplate *tmpl = newestFixtureTemplate(m_legacyControllerId);
            if (!tmpl)
                return false;
            if (m_openNode)
                tmpl->nodelist.append(m_openNode);
            m_openNode = nullptr;
        }
        break;
    default:
        break;
    }
    return true;
}

// Trims the text before use, so indentation around a value is harmless. Blank text is dropped
// before it reaches setValue(), so a blank element keeps the field's default.
bool VellMapParser::characters(QStringView text)
{
    if (text.isNull())
        return true;
    const QStringView stripped = text.trimmed();
    if (stripped.isEmpty())
        return true;
    noteEvent(TextEvent, stripped);
    if (m_stateStack.empty())
        return true;
    return setValue(m_stateStack.back(), stripped);
}

// Stores one value in the record that is open for the given state. The result is false when that
// record is missing or the text does not convert, and either one ends the parse.
bool VellMapParser::setValue(ParseStateEnum state, QStringView t)
{
    VellMapModel *m = m_model;
    VellRegion *r = m_openRegion;
    VellFixtureTemplate *ft = m_openFixtureTemplate;
    VellNode *n = m_openNode;
    VellInterfaceTemplate *it = m_openInterfaceTemplate;
    VellFixture *f = m_openFixture;
    VellInterface *i = m_openInterface;

    switch (state) {
    case StateMapFileVersion:
        return toUnsigned(t, &m->mapfileversion);
    case StateVMinX:
        return toReal(t, &m->vminx);
    case StateVMinY:
        return toReal(t, &m->vminy);
    case StateVMaxX:
        return toReal(t, &m->vmaxx);
    case StateVMaxY:
        return toReal(t, &m->vmaxy);
    case StateScaleXFit:
        return toFlag(t, &m->scalexfit);
    case StateScaleYFit:
        return toFlag(t, &m->scaleyfit);
    case StateGeometryXOffset:
        return toReal(t, &m->xoffset);
    case StateGeometryYOffset:
        return toReal(t, &m->yoffset);
    case StateXScale:
        return toReal(t, &m->xscale);
    case StateYScale:
        return toReal(t, &m->yscale);

    case StateRegionNumber:
        return r && toUnsigned(t, &r->number);
    case StateRegionName:
        if (!r)
            return false;
        r->name = t.toString();
        return true;
    case StateRegionColor:
        if (!r)
            return false;
        // Takes #ff0000 as well as names such as red. Text that QColor does not know gives an
        // invalid colour, not a failed parse.
        r->color = QColor(t.toString());
        return true;

    case StateFixtureTemplateUid:
        return ft && toHex(t, &ft->uid);
    case StateFixtureTemplateName:
        if (!ft)
            return false;
        ft->name = t.toString();
        return true;
    case StateFixtureTemplateLocked:
        return ft && toFlag(t, &ft->locked);
    case StateFixtureTemplateXOffset:
        return ft && toReal(t, &ft->xoffset);
    case StateFixtureTemplateYOffset:
        return ft && toReal(t, &ft->yoffset);
    case StateNodeX:
        return n && toReal(t, &n->x);
    case StateNodeY:
        return n && toReal(t, &n->y);
    case StateNodeAddr:
        return n && toSigned(t, &n->addr);

    case StateInterfaceTemplateUid:
        return it && toHex(t, &it->uid);
    case StateInterfaceTemplateName:
        if (!it)
            return false;
        it->name = t.toString();
        return true;
    case StateInterfaceTemplateLocked:
        return it && toFlag(t, &it->locked);
    case StateInterfaceTemplateXOffset:
        return it && toReal(t, &it->xoffset);
    case StateInterfaceTemplateYOffset:
        return it && toReal(t, &it->yoffset);

    case StateFixtureTemplateId:
        return f && toHex(t, &f->templateid);
    case StateFixtureName:
        if (!f)
            return false;
        f->name = t.toString();
        return true;
    case StateFixtureX:
        return f && toReal(t, &f->x);
    case StateFixtureY:
        return f && toReal(t, &f->y);
    case StateFixtureTheta:
        return f && toReal(t, &f->theta);
    case StateFixtureBaseAddr:
        return f && toSigned(t, &f->baseaddr);

    case StateInterfaceUid:
        return i && toHex(t, &i->uid);
    case StateInterfaceTemplateId:
        return i && toHex(t, &i->templateid);
    case StateInterfaceRegion:
        return i && toUnsigned(t, &i->region);
    case StateInterfaceName:
        if (!i)
            return false;
        i->name = t.toString();
        return true;
    case StateInterfaceX:
        return i && toReal(t, &i->x);
    case StateInterfaceY:
        return i && toReal(t, &i->y);
    case StateInterfaceTheta:
        return i && toReal(t, &i->theta);
    case StateInterfaceIp:
        if (!i)
            return false;
        i->ip = t.toString();
        return true;
    case StateInterfaceMac:
        if (!i)
            return false;
        i->mac = t.toString();
        return true;
    case StateInterfaceFlags: {
        quint32 value = 0;
        if (!i || !toHex(t, &value))
            return false;
        // The text may be any 32-bit hex number, of which the low 8 bits are kept: 1FF becomes FF.
        i->flags = quint8(value & 0xFF);
        return true;
    }
    case StateInterfaceSn:
        return i && toHex(t, &i->sn);
    case StateInterfaceVer: {
        int value = 0;
        if (!i || !toSigned(t, &value))
            return false;
        // Read as signed and cut to 16 bits, so -1 becomes 65535 and 65537 becomes 1.
        i->ver = quint16(quint32(value) & 0xFFFF);
        return true;
    }
    case StateInterfaceUni:
        // Decimal, as the writer writes it.
        return i && toUnsigned(t, &i->uni);
    case StateInterfaceVers:
        if (!i)
            return false;
        i->vers = t.toString();
        return true;
    case StateInterfaceId:
        if (!i)
            return false;
        i->id = t.toString();
        return true;

    // One id ties the controller's records together: the supply points to its template, and the
    // fixture to the fixture template, through the same number. With 1A they all hold 26, and
    // lights naming 1A find that fixture template.
    case StateControllerSelf: {
        quint32 value = 0;
        if (!i || !toHex(t, &value))
            return false;
        i->uid = value;
        i->templateid = value;
        if (it)
            it->uid = value;
        if (ft)
            ft->uid = value;
        if (f)
            f->templateid = value;
        return true;
    }
    // The supply, its template and its fixture share the controller's name.
    case StateControllerName:
        if (!i)
            return false;
        i->name = t.toString();
        if (it)
            it->name = i->name;
        if (f)
            f->name = i->name;
        return true;
    case StateControllerIpAddress:
        if (!i)
            return false;
        i->ip = t.toString();
        return true;
    case StateLightX:
        return n && toLegacyCoordinate(t, &n->x);
    case StateLightY:
        return n && toLegacyCoordinate(t, &n->y);
    case StateLightChannel:
        return n && toSigned(t, &n->addr);
    case StateLightController:
        // The fixture is not changed here; it merely shows that a controller has been opened. The
        // id is kept until the light closes.
        return f && toHex(t, &m_legacyControllerId);

    default:
        // Text between elements, or under a skipped element.
        return true;
    }
}

// Wraps the bytes in a device so that memory and files take the same route.
bool VellMapParser::parse(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return parse(&buffer);
}

// Tries to clean the input while it streams, which keeps a large file out of memory, and falls
// back to reading it whole when the cleaning device does not open.
bool VellMapParser::parse(QIODevice *source)
{
    QXmlStreamReader reader;
    EmptyEntityResolver resolver;
    VellXmlCleanDevice clean(source);
    const bool streamed = clean.open(QIODevice::ReadOnly);
    if (streamed)
        reader.setDevice(&clean); // before the settings: it resets them
    // Names are compared with their prefix as written, and a prefix without a declaration is no
    // error.
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&resolver);
    if (streamed)
        return run(reader);

    // The rare input the streaming cleaner leaves alone is cleaned whole.
    if (!source->isSequential())
        source->seek(0);
    const VellXmlInput input(source->readAll());
    // Text is already decoded and goes in as it is; for bytes the reader works out the encoding
    // itself.
    if (input.isText())
        reader.addData(input.text());
    else
        reader.addData(input.bytes());
    return run(reader);
}

// Feeds events to the handlers until one refuses or the document ends. Comments, processing
// instructions and the document type are passed over. Malformed XML also ends the loop, so
// hasError() has to be asked afterwards to tell it from a normal end.
bool VellMapParser::run(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!startElement(reader.qualifiedName()))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            if (!endElement(reader.qualifiedName()))
                return false;
            break;
        // CDATA sections arrive here too, and are treated like ordinary text.
        case QXmlStreamReader::Characters:
            if (!characters(reader.text()))
                return false;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}
