#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// Tells whether a file can stand as the program's project: a project
// archive whose table is sound, whose members each unpack within their
// bounds to their declared length and to paths of their own, whose panel
// member is a panel file, and for which the archive folder can be made or
// emptied, or a bare panel file. A panel file must be
// well-formed XML whose document element holds the parts of a panel
// (scenes, canvas, connections, project or version); it is read through to
// its end by the panel reader's own parser, without building anything.
// Used on the project chosen at start. A received file is checked whole
// before it replaces the stored project, so a cut, foreign or broken file
// never does: its design-project member too, when it holds one, must read
// through as well-formed XML (a project without one stays valid).
class UProjectFileCheck
{
public:
    static bool isLoadable(const QString &filePath, QString *pReason);
    static bool isWhole(const QString &filePath, QString *pReason);

    // Reads one panel file through; what names it in the reason, e.g.
    // "the panel file \"/Demo.cpf\"".
    static bool isPanelFile(QIODevice &content, const QString &what, QString *pReason);
    // Reads one design-project file through.
    static bool isDesignFile(QIODevice &content, const QString &what, QString *pReason);

private:
    static bool check(const QString &filePath, bool whole, QString *pReason);
    // False when another of the names would take the panel member's path
    // as its folder.
    static bool isUnpackedAsFile(const QString &panel, const QStringList &names, QString *pReason);
};
