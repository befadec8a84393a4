/*
 * Finds the property's notify signal and the receiver's slot by name through their meta-objects
 * and connects the two methods; the result is what QObject::connect reports.
 */
#include "PropertyNotify.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>

bool connectPropertyNotify(QObject *pSource, const char *property, QObject *pReceiver, const char *slot)
{
    const QMetaObject *pMeta = pSource->metaObject();
    const int index = pMeta->indexOfProperty(property);
    const int slotIndex = pReceiver->metaObject()->indexOfSlot(slot);
    if (index < 0 || slotIndex < 0)
        return false;
    return QObject::connect(pSource, pMeta->property(index).notifySignal(), pReceiver,
                            pReceiver->metaObject()->method(slotIndex));
}
