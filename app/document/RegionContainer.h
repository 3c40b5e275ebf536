#ifndef ZELM_REGIONCONTAINER_H
#define ZELM_REGIONCONTAINER_H

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>

#include "IntDict.h"

class CanvasContainer;
class ContainerManager;
class RegionItem;
class VellMapModel;

// All regions, among them always one locked base region, and the current
// region. Owns the regions (as QObject children).
class RegionContainer : public QObject
{
    Q_OBJECT
public:
    RegionContainer(ContainerManager *manager, QObject *parent = nullptr,
                    const QString &name = QString(), const QColor &baseColor = Qt::blue);
    ~RegionContainer() override;

    ContainerManager *manager() const { return m_manager; }

    RegionItem *createNewRegion();
    bool removeRegion(RegionItem *region);
    // Removes every region, the base region last; there is no current
    // region until loadRegions() sets one.
    void clear();
    bool loadRegions(VellMapModel &model);
    bool saveRegions(VellMapModel &model) const;
    void setBaseRegionColor(const QColor &color);

    RegionItem *currentRegion() const { return m_current; }
    void setCurrentRegion(RegionItem *region);
    RegionItem *getRegionItem(quint32 id) const;
    RegionItem *baseRegion() const;
    // 0 while there is no base region.
    quint32 baseRegionId() const;
    int count() const { return m_regions.count(); }
    void listRegions(QStringList &names, QList<RegionItem *> &list) const;

    CanvasContainer *canvasContainer() const;

    // The colour of a new region: a random hue at full saturation and value.
    static QColor randomColor();

public Q_SLOTS:
    void regionValuesChanged();

Q_SIGNALS:
    void updatedList();
    // The map shows region colours; the map canvas controller connects.
    void mapRepaintRequested();
    // Emitted before a region is destroyed: every supply in it is to be
    // given replacement (the current region; null while clearing).
    void regionAboutToBeRemoved(RegionItem *region, RegionItem *replacement);

private:
    void addRegion(RegionItem *region);
    void destroyRegion(RegionItem *region);

    ContainerManager *m_manager;
    RegionItem *m_current = nullptr;
    IntDict<RegionItem> m_regions;
    // Held by pointer: a region read from a file may carry the number 0.
    RegionItem *m_base = nullptr;
};

#endif
