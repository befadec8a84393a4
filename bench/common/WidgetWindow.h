#pragma once

#include <QQmlEngine>
#include <QQuickWindow>

// The program's widget factory, making its QML items on a window of their
// own (800 x 400, shown), for as long as it lives; it takes the factory and
// the transforms down with it. Make it once the application object exists.
class WidgetWindow
{
public:
    WidgetWindow();
    ~WidgetWindow();
    WidgetWindow(const WidgetWindow &) = delete;
    WidgetWindow &operator=(const WidgetWindow &) = delete;

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
};
