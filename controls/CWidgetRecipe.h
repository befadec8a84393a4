#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class HNode;

// One widget element of the panel file as read, kept for a panel whose
// widgets are made at its first show: the widget type, the node the
// control had when the element began, and the element's attributes in
// file order.
struct CWidgetRecipe
{
    QString typeName;
    QPointer<HNode> pNode;
    QList<QPair<QString, QString>> attributes;
    // The element's closing name; empty while the element is open.
    QString endName;

    bool isEnded() const { return !endName.isEmpty(); }
};
