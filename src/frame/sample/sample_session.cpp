#include "frame/sample/sample_session.h"

#include "core/app_paths.h"
#include "core/background.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcSample, "peld.sample")

// In the per-user application-data folder rather than the shared temporary folder, where
// another user could have put something in its place.
QString SampleSession::root(const AppPaths &paths)
{
    return QDir(paths.appSupport()).filePath(QStringLiteral("peld_sample_data"));
}

bool SampleSession::removeFolder(const QString &folder, QString *error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // remove_all removes a link itself (also one standing in for the folder) and never
    // descends through one.
    fs::remove_all(fs::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

QFuture<void> SampleSession::deleteLeftovers(const AppPaths &paths)
{
    const QString folder = root(paths);
    return runInBackground([folder] {
        QString error;
        if (!removeFolder(folder, &error))
            qCDebug(lcSample).noquote() << "Could not remove old sample data: " + error;
    });
}

} // namespace peld
