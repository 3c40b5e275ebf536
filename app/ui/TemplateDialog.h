#ifndef ZELM_TEMPLATEDIALOG_H
#define ZELM_TEMPLATEDIALOG_H

#include <QHostAddress>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include "SortedLists.h"
#include "TemplateDialogBase.h"

class CanvasViewToolTip;
class FixtureContainer;
class TemplateCanvasView;
class TemplateContainer;
class TemplateItem;

// The supply template editor: keeps the library of supply templates, edits
// the current one's outputs and fixture slots through the table and the
// canvas, and previews the selected slots on the supply last dropped on the
// canvas (output n of the template on the supply's port n).
class TemplateDialog : public TemplateDialogBase
{
    Q_OBJECT
public:
    explicit TemplateDialog(TemplateContainer *templates, FixtureContainer *fixtures,
                            QWidget *parent = nullptr, const QString &name = QString(),
                            bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~TemplateDialog() override;

    TemplateCanvasView *view() const { return m_view; }

Q_SIGNALS:
    // The dialog changed the library (relayed to the container's dirty()).
    void dirty();

protected Q_SLOTS:
    void newTemplate() override;
    void renameTemplate() override;
    void deleteTemplate() override;
    void cloneTemplate() override;
    void showGrid(bool on) override;
    void tableChanged(int row, int col) override;
    void templateSelected(int row) override;
    void addOutput() override;
    void deleteOutput() override;
    void addFixture() override;
    void deleteFixture() override;
    void handleTableSelectionChanged() override;

private Q_SLOTS:
    void populateStructures();
    void updateFixtureList();
    void handleSnapToGrid(bool on);
    void handleSupplyDrop(unsigned long serial);
    void handleSelectionChanged();

private:
    void updateList();
    void updateDisplay();
    void updateTable();
    void clearTable();
    TemplateItem *currentTemplate() const;
    int indexFromID(unsigned long id) const;
    // The row of the table's selection, -1 when none is selected.
    int selectedTableRow() const;
    void selectTableRow(int row);
    void repaintCanvas();
    // Appends (addSlot) or removes the last slot of the selected row's output.
    void changeSlots(bool addSlot);

    TemplateContainer *m_container;
    QStringList m_templateNames;
    SortedTemplateList m_templateList;
    unsigned long m_currentId = 0;
    FixtureContainer *m_fixtureContainer;
    QStringList m_fixtureNames;
    SortedFixtureList m_fixtureList;
    QPixmap m_lockIcon;
    int m_gridSpacing = 10;
    TemplateCanvasView *m_view = nullptr;
    CanvasViewToolTip *m_toolTip = nullptr;
    QHostAddress m_supplyAddress;
};

#endif
