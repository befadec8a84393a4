#pragma once

#include "app/MModel.h"
#include "controls/CComposite.h"
#include "controls/CControl.h"
#include "controls/WWidget.h"

#include <QString>

// The first widget of type W of the named control on the panel shown; null
// when there is none.
template<typename W = WWidget>
W *shownWidget(const MModel &model, const QString &controlName)
{
    const CComposite *pPanel = model.currentPanel();
    for (int i = 0; pPanel && i < pPanel->childCount(); ++i) {
        const auto *pControl = qobject_cast<const CControl *>(pPanel->childAt(i));
        if (!pControl || pControl->name() != controlName)
            continue;
        for (WWidget *pWidget : pControl->widgets()) {
            if (auto *pFound = qobject_cast<W *>(pWidget))
                return pFound;
        }
    }
    return nullptr;
}
