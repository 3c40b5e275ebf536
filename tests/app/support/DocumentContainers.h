/*
 * Builds a ContainerManager with a template, a fixture and a region container and links them in
 * both directions, giving a test a wired document to which it can add named templates.
 */
#ifndef TESTS_DOCUMENTCONTAINERS_H
#define TESTS_DOCUMENTCONTAINERS_H

#include <QString>

#include "ContainerManager.h"
#include "FixtureContainer.h"
#include "RegionContainer.h"
#include "TemplateContainer.h"
#include "TemplateItem.h"

// The containers as the main window wires them.
struct Document
{
    ContainerManager manager;
    TemplateContainer *templates;
    FixtureContainer *fixtures;
    RegionContainer *regions;

    Document()
    {
        templates = new TemplateContainer(&manager, &manager);
        fixtures = new FixtureContainer(&manager, &manager);
        regions = new RegionContainer(&manager, &manager, QString(), Qt::blue);
        // Each container already got the manager's address; these calls tell the manager about the
        // containers.
        manager.setTemplateContainer(templates);
        manager.setFixtureContainer(fixtures);
        manager.setRegionContainer(regions);
    }

    TemplateItem *addTemplate(const QString &name)
    {
        TemplateItem *t = templates->createNewTemplate();
        t->setName(name);
        return t;
    }
};

#endif
