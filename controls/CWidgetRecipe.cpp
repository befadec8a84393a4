#include "CWidgetRecipe.h"

#include "devices/HNode.h"

#include <QSet>

namespace {

// Type names repeat thousands of times in a large project: one copy each.
QString shared(const QString &name)
{
    static QSet<QString> s_names;
    return *s_names.insert(name);
}

} // namespace

CWidgetRecipe::CWidgetRecipe(const QString &typeName, HNode *pNode)
    : m_typeName(shared(typeName))
    , m_pNode(pNode)
{
}

void CWidgetRecipe::addAttribute(const QString &name, const QString &value)
{
    m_attributes += name;
    m_attributes += Separator;
    m_attributes += value;
    m_attributes += Separator;
}
