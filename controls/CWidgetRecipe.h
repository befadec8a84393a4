#pragma once

#include <QPointer>
#include <QString>
#include <QStringView>

class HNode;

// One widget element of the panel file as read, kept for a panel whose
// widgets are made at its first show: the widget type, the node the
// control had when the element began, and the element's attributes in
// file order. A large project keeps one for each of its controls, so the
// attributes share one text.
class CWidgetRecipe
{
public:
    CWidgetRecipe(const QString &typeName, HNode *pNode);

    QString typeName() const { return m_typeName; }
    HNode *node() const { return m_pNode; }
    // The element's closing name; empty while the element is open.
    QString endName() const { return m_endName; }
    void setEndName(const QString &name) { m_endName = name; }
    bool isEnded() const { return !m_endName.isEmpty(); }

    void addAttribute(const QString &name, const QString &value);
    // Calls visit(name, value) for each attribute, in file order.
    template<typename Visit>
    void forEachAttribute(Visit visit) const
    {
        qsizetype at = 0;
        while (at < m_attributes.size()) {
            const qsizetype nameEnd = m_attributes.indexOf(Separator, at);
            const qsizetype valueEnd = m_attributes.indexOf(Separator, nameEnd + 1);
            visit(QStringView(m_attributes).mid(at, nameEnd - at),
                  QStringView(m_attributes).mid(nameEnd + 1, valueEnd - nameEnd - 1));
            at = valueEnd + 1;
        }
    }

private:
    // No XML text holds it.
    static constexpr QChar Separator = QChar(0);

    QString m_typeName;
    QPointer<HNode> m_pNode;
    QString m_attributes;
    QString m_endName;
};
