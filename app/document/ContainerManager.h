#ifndef ZELM_CONTAINERMANAGER_H
#define ZELM_CONTAINERMANAGER_H

#include <QObject>
#include <QString>

class CanvasContainer;
class FixtureContainer;
class RegionContainer;
class SupplyContainer;
class TemplateContainer;

// The hub of the map document: one pointer to each container, so that the
// containers reach one another without knowing how they were made, and the
// one counter every id of the document is drawn from.
//
// The manager owns none of the containers; the main window makes them and
// sets the pointers once, after all of them exist. Any pointer may still be
// null (the supply registry and the map canvas controller are optional for
// the template and region containers).
class ContainerManager : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 FirstId = 5000;
    // The id a record carries when it was never given one; never handed out.
    static constexpr quint32 NoId = 0xFFFFFFFF;

    explicit ContainerManager(QObject *parent = nullptr, const QString &name = QString());

    // Returns the counter, then advances it. The counter never wraps: once
    // it reached NoId it stays there, and each call returns instead an id
    // that no template, region or supply listed in the containers has and
    // that no earlier call returned (NoId, with a warning, only when there
    // is none left).
    quint32 getUniqueID();
    // Raises the counter past id, so ids read from a file are never handed
    // out again. NoId (a record without an id) raises nothing.
    void bumpUniqueID(quint32 id);
    // The id getUniqueID() would return next.
    quint32 nextUniqueID() const { return m_nextId; }

    TemplateContainer *templateContainer() const { return m_templateContainer; }
    FixtureContainer *fixtureContainer() const { return m_fixtureContainer; }
    SupplyContainer *supplyContainer() const { return m_supplyContainer; }
    CanvasContainer *canvasContainer() const { return m_canvasContainer; }
    RegionContainer *regionContainer() const { return m_regionContainer; }

    void setTemplateContainer(TemplateContainer *c) { m_templateContainer = c; }
    void setFixtureContainer(FixtureContainer *c) { m_fixtureContainer = c; }
    void setSupplyContainer(SupplyContainer *c) { m_supplyContainer = c; }
    void setCanvasContainer(CanvasContainer *c) { m_canvasContainer = c; }
    void setRegionContainer(RegionContainer *c) { m_regionContainer = c; }

private:
    quint32 freeId();
    bool isListed(quint32 id) const;

    TemplateContainer *m_templateContainer = nullptr;
    FixtureContainer *m_fixtureContainer = nullptr;
    SupplyContainer *m_supplyContainer = nullptr;
    CanvasContainer *m_canvasContainer = nullptr;
    RegionContainer *m_regionContainer = nullptr;
    quint32 m_nextId = FirstId;
    // Where the search for a free id goes on from once the counter is
    // exhausted; it only moves forward, so no id is returned twice.
    quint32 m_freeCursor = FirstId;
};

#endif
