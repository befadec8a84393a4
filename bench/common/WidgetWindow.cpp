#include "WidgetWindow.h"

#include "EngineTypes.h"
#include "controls/TTransformFactory.h"
#include "controls/WDelegate.h"
#include "controls/WWidgetFactory.h"

#include <QCoreApplication>
#include <QQmlContext>

WidgetWindow::WidgetWindow()
{
    EngineTypes::registerAll();
    m_window.resize(800, 400);
    auto *pFactory = new WWidgetFactory;
    pFactory->setParentItem(m_window.contentItem());
    pFactory->setContext(m_engine.rootContext());
    WDelegate::instance()->setFactory(pFactory);
    m_window.show();
}

WidgetWindow::~WidgetWindow()
{
    // The controls handed their items to deferred deletion; let that happen
    // while the window and the engine are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TTransformFactory::clearRegistry();
    WDelegate::destroyInstance();
}
