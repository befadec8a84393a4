#pragma once

#include "controls/WWidgetFactory.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A widget factory for tests: plain widgets over bare QQuickItem roots, no
// QML engine needed. Types listed in refused get no widget, as types
// outside the real factory's table.
class FakeWidgetFactory : public WWidgetFactory
{
public:
    WWidget *create(const QString &typeName) override;

    QStringList refused{QStringLiteral("dropsite")};
    QStringList created;
    // The root item of each widget made, null once it is deleted.
    QList<QPointer<QQuickItem>> roots;
};
