#pragma once

#include "comms/TStrV.h"
#include "controls/CAttributes.h"
#include "devices/HNode.h"

#include <QString>

// A control's value at the first index of a named processor block, as the
// VDS protocol asks for it: "GA\"<label>\">1".
struct NamedBlockValue
{
    explicit NamedBlockValue(const QString &label)
    {
        node.setLabel(label);
        attributes.setAddressStruct(CAttributes::StructNamedIndex);
        attributes.setIndex1(1);
        transform.setOwner(&attributes);
        transform.setOwnerNode(&node);
    }

    HNode node;
    CAttributes attributes;
    TStrV transform;
};
