#ifndef TESTS_MAINWINDOWRIG_H
#define TESTS_MAINWINDOWRIG_H

// What the main window tests share: a fresh settings store, a scripted
// dialog seam, and a small map of supply templates placed on the window's
// canvas.

#include <QtTest>

#include <memory>

#include "../support/ScriptedDialogSeam.h"
#include "CanvasContainer.h"
#include "DocumentCanvas.h"
#include "FixtureContainer.h"
#include "FixtureItem.h"
#include "PowerSupply.h"
#include "SupplyContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"
#include "ZelmMainWindow.h"
#include "ZelmSettings.h"

namespace Rig {

// Same-process settings objects share a cache: clear it through one.
inline void clearSettings()
{
    ZelmSettings::open()->clear();
}

inline void store(const char *key, const QVariant &value)
{
    ZelmSettings::open()->setValue(QString::fromLatin1(key), value);
}

inline std::unique_ptr<ZelmMainWindow> makeWindow(const QString &mapPath = QString())
{
    return std::make_unique<ZelmMainWindow>(mapPath);
}

// A fixture template of `nodes` nodes, and a supply template whose one
// output holds it `count` times.
inline TemplateItem *makeTemplate(ZelmMainWindow &w, const QString &name, int nodes, int count)
{
    FixtureItem *f = w.fixtureContainer()->createNewFixture();
    f->setNodeCount(nodes);
    for (int n = 0; n < nodes; ++n)
        f->setNodeLocation(n, n * 10, 0);
    TemplateItem *t = w.templateContainer()->createNewTemplate();
    t->setName(name);
    t->insertOutput(1, 1);
    for (int i = 0; i < count; ++i) {
        t->insertFixture(1, i, nullptr, nullptr);
        t->setFixture(1, i, f,
                      DocumentCanvas::createSlotItem(w.templateContainer()->templateCanvas()));
        t->setFixtureLocation(0, i * 20, 1, i);
    }
    return t;
}

inline PowerSupply *place(ZelmMainWindow &w, TemplateItem *t, double x, double y)
{
    PowerSupply *s = w.supplyContainer()->createNewSupply();
    s->setTemplate(t);
    s->setLocation(x, y);
    return s;
}

} // namespace Rig

#endif
