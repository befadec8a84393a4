// The smallest Qt Quick program: a QQuickView showing one rectangle, the
// size of the demo's window. bench_startup starts it beside the program to
// give the start-up time that Qt itself costs.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QFile file(QDir::temp().filePath(QStringLiteral("bareview_%1.qml").arg(QCoreApplication::applicationPid())));
    if (!file.open(QIODevice::WriteOnly) || file.write("import QtQuick\nRectangle { color: \"#336699\" }\n") < 0)
        return 1;
    file.close();
    view.setSource(QUrl::fromLocalFile(file.fileName()));
    file.remove();
    view.resize(845, 475);
    view.show();
    return app.exec();
}
