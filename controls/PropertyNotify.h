#pragma once

class QObject;

// Connects the change signal of a property, declared in C++ or in QML, to a
// slot named by its signature ("update()"); false when either is missing.
bool connectPropertyNotify(QObject *pSource, const char *property, QObject *pReceiver, const char *slot);
