/*
 * Works out where the application keeps its data, either all under one root named by PELD_HOME or
 * in the platform's standard writable locations. The settings, secrets and erase-mark files all
 * sit in the support folder.
 */
#include "core/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace peld {

AppPaths AppPaths::fromEnvironment()
{
    const QString home = qEnvironmentVariable("PELD_HOME");
    // An unset or empty PELD_HOME falls back to the standard locations.
    if (!home.isEmpty())
        return under(home);

    AppPaths p;
    p.documents_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    p.appSupport_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    p.cache_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    p.temp_ = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return p;
}

AppPaths AppPaths::under(const QString &root)
{
    // A relative root is resolved against the current directory, so "data" yields
    // "<cwd>/data/documents".
    const QDir dir(QDir(root).absolutePath());
    AppPaths p;
    p.documents_ = dir.filePath(QStringLiteral("documents"));
    p.appSupport_ = dir.filePath(QStringLiteral("support"));
    p.cache_ = dir.filePath(QStringLiteral("cache"));
    p.temp_ = dir.filePath(QStringLiteral("tmp"));
    return p;
}

QString AppPaths::settingsFile() const
{
    return QDir(appSupport_).filePath(QStringLiteral("settings.json"));
}

QString AppPaths::secretsFile() const
{
    return QDir(appSupport_).filePath(QStringLiteral("secrets.json"));
}

QString AppPaths::eraseMarkFile() const
{
    return QDir(appSupport_).filePath(QStringLiteral("erase-in-progress"));
}

} // namespace peld
