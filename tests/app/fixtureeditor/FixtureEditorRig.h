/*
 * Gives the tests one place to reach into a FixtureDialog without friend access: its child widgets
 * are looked up once and then driven directly. A test first fills the container, then builds the
 * dialog, then wraps it in EditorWidgets. The wrapper owns nothing, so the dialog must outlive it.
 * The free functions work on the container and on the dialog's view, so they need no wrapper.
 */
#ifndef TESTS_FIXTUREEDITORRIG_H
#define TESTS_FIXTUREEDITORRIG_H

// What the fixture editor tests share: the editor's widgets by object name,
// fixtures made to measure and node selection on the editor's own view.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "CanvasItem.h"
#include "CanvasView.h"
#include "DocumentCanvas.h"
#include "FixtureCanvasView.h"
#include "FixtureContainer.h"
#include "FixtureDialog.h"
#include "FixtureItem.h"

struct EditorWidgets
{
    // findChild returns null for a name or type that does not match, and nothing is checked here.
    // A widget renamed in the form shows up as a null pointer, which complete() reports.
    explicit EditorWidgets(FixtureDialog &d)
        : dialog(d),
          list(d.findChild<QListWidget *>(QStringLiteral("m_fixtureBox"))),
          newButton(d.findChild<QPushButton *>(QStringLiteral("m_newButton"))),
          deleteButton(d.findChild<QPushButton *>(QStringLiteral("m_deleteButton"))),
          renameButton(d.findChild<QPushButton *>(QStringLiteral("m_renameButton"))),
          cloneButton(d.findChild<QPushButton *>(QStringLiteral("m_cloneButton"))),
          nodeSpin(d.findChild<QSpinBox *>(QStringLiteral("m_nodeSpin"))),
          portSpin(d.findChild<QSpinBox *>(QStringLiteral("m_portSpin"))),
          baseSpin(d.findChild<QSpinBox *>(QStringLiteral("m_baseSpin"))),
          frame(d.findChild<QFrame *>(QStringLiteral("m_frame"))),
          gridBox(d.findChild<QCheckBox *>(QStringLiteral("m_gridBox"))),
          boundingBox(d.findChild<QCheckBox *>(QStringLiteral("m_boundingBox"))),
          stringBox(d.findChild<QCheckBox *>(QStringLiteral("m_stringBox"))),
          associated(d.findChild<QLabel *>(QStringLiteral("m_associatedLabel")))
    {
    }

    bool complete() const
    {
        return list && newButton && deleteButton && renameButton && cloneButton && nodeSpin
               && portSpin && baseSpin && frame && gridBox && boundingBox && stringBox
               && associated && dialog.view();
    }

    QStringList rows() const
    {
        QStringList names;
        // Rows come in display order, so an index into the result is also a row number of the
        // list.
        for (int i = 0; i < list->count(); ++i)
            names.append(list->item(i)->text());
        return names;
    }
    QString currentName() const
    {
        // An empty list has no current item and gives a null string.
        return list->currentItem() ? list->currentItem()->text() : QString();
    }
    // Matches the whole text with its case. Gives the first of equal names and -1 for an absent
    // one.
    int rowOf(const QString &name) const { return int(rows().indexOf(name)); }

    FixtureDialog &dialog;
    QListWidget *list;
    QPushButton *newButton, *deleteButton, *renameButton, *cloneButton;
    QSpinBox *nodeSpin, *portSpin, *baseSpin;
    QFrame *frame;
    QCheckBox *gridBox, *boundingBox, *stringBox;
    QLabel *associated;
};

// A fixture of n nodes in a row, named name, hidden.
inline FixtureItem *makeFixture(FixtureContainer *fixtures, const QString &name, int n,
                                bool locked = false)
{
    FixtureItem *f = fixtures->createNewFixture();
    f->setName(name);
    f->setNodeCount(n);
    // With n = 3 the nodes lie at (10, 10), (20, 10) and (30, 10). With n = 0 none is placed.
    for (int i = 0; i < n; ++i)
        f->setNodeLocation(i, 10 + 10 * i, 10);
    // Comes after the name, count and places, so those calls run the same whether or not a locked
    // template is wanted.
    f->setLocked(locked);
    f->showCanvasItems(false); // as loaded templates are, until the editor shows one
    return f;
}

// Null if the node's square is not a CanvasItem.
inline CanvasItem *square(FixtureItem *f, int i)
{
    return dynamic_cast<CanvasItem *>(f->nodeSquare(i));
}

// Exactly these nodes of f selected, through the editor's own selection.
inline void selectNodes(FixtureDialog &d, FixtureItem *f, const QList<int> &nodes)
{
    CanvasItemList items;
    for (int i : nodes)
        items.append(square(f, i));
    d.view()->selection()->setList(items);
}

#endif
