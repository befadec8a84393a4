/*
 * Points the per-user config and data environment variables into a temporary folder, and, on
 * request, the program's archive folder as well.
 */
#include "BenchSandbox.h"

#include <QFile>
#include <QSettings>

BenchSandbox::BenchSandbox()
{
    // When the temporary folder could not be made, the environment is left as it was.
    if (!m_dir.isValid())
        return;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
}

void BenchSandbox::unpackArchivesInside() const
{
    QSettings(QStringLiteral("Halvern"), QStringLiteral("Varolin Remote 3.1"))
        .setValue(QStringLiteral("Path/Archive"), m_dir.path());
}
