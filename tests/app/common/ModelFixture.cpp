/*
 * Builds a model wired to a canvas, a QML view and the interface object, then initializes it.
 * openConnected loads a project, turns connections on and rebuilds the interface set, in that
 * order.
 */
#include "ModelFixture.h"

#include "app/MQmlInterface.h"

ModelFixture::ModelFixture()
{
    view.registerQmlTypes(true);
    viewItem.setSize(QSizeF(1000, 680));
    model = std::make_unique<MModel>();
    model->setCanvas(&canvas);
    view.setModel(model.get());
    if (MQmlInterface *pInterface = model->getInterface())
        pInterface->setObject("QmlView", &viewItem);
    model->initialize();
}

void ModelFixture::openConnected(const QString &path)
{
    model->loadProject(path);
    model->setConnectionsEnabled(true);
    model->rebuildInterfaceSet();
}
