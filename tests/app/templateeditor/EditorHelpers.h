#ifndef TESTS_TEMPLATEEDITOR_EDITORHELPERS_H
#define TESTS_TEMPLATEEDITOR_EDITORHELPERS_H

// Reaching the supply template editor's widgets by object name and making
// a choice in a table cell as the user does, through the cell's editor.

#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "Canvas.h"
#include "CanvasItem.h"
#include "FixtureChoiceTable.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "TemplateCanvasItem.h"
#include "TemplateContainer.h"
#include "TemplateDialog.h"
#include "TemplateItem.h"

template <class W>
W *widget(QWidget *dialog, const char *name)
{
    auto *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

inline QPushButton *button(QWidget *d, const char *name)
{
    return widget<QPushButton>(d, name);
}

inline QListWidget *templateBox(QWidget *d)
{
    return widget<QListWidget>(d, "m_templateBox");
}

inline FixtureChoiceTable *table(QWidget *d)
{
    return widget<FixtureChoiceTable>(d, "m_table");
}

inline QString cellText(FixtureChoiceTable *t, int row, int col)
{
    return t->model()->index(row, col).data().toString();
}

// Opens the cell's editor and picks entry choice in it; false when the
// cell gives no editor.
inline bool chooseInEditor(FixtureChoiceTable *t, int row, int col, int choice)
{
    const QModelIndex index = t->model()->index(row, col);
    t->edit(index);
    auto *combo = qobject_cast<QComboBox *>(t->indexWidget(index));
    if (!combo)
        return false;
    combo->setCurrentIndex(choice);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

inline int selectedRow(FixtureChoiceTable *t)
{
    const QModelIndexList rows = t->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

inline FixtureItem *makeFixture(FixtureContainer *fixtures, const QString &name, int nodes)
{
    FixtureItem *f = fixtures->createNewFixture();
    f->setName(name);
    f->setNodeCount(nodes);
    return f;
}

// Appends a slot holding f (or an empty one) to output n.
inline void addSlot(TemplateContainer *templates, TemplateItem *t, unsigned int n,
                    FixtureItem *f)
{
    const int i = t->fixtureCount(n);
    t->insertFixture(n, i, nullptr, nullptr);
    if (f)
        t->setFixture(n, i, f, new TemplateCanvasItem(templates->templateCanvas()));
}

inline TemplateCanvasItem *slotItem(const TemplateItem *t, unsigned int n, int i)
{
    return dynamic_cast<TemplateCanvasItem *>(t->templateCanvasItem(n, i));
}

inline int canvasItemCount(const TemplateContainer *templates)
{
    return int(templates->templateCanvas()->allItems().size());
}

#endif
