/*
 * Puts the sample folder under the temporary folder and removes one left behind on a background
 * thread, only logging a failure.
 */
#include "frame/sample_session.h"

#include "core/app_paths.h"
#include "core/background.h"

#include <QDir>
#include <QLoggingCategory>

namespace peld {

Q_LOGGING_CATEGORY(lcSample, "peld.sample")

QString SampleSession::root(const AppPaths &paths) { return QDir(paths.temp()).filePath(QStringLiteral("peld_sample_data")); }

QFuture<void> SampleSession::deleteLeftovers(const AppPaths &paths)
{
    const QString folder = root(paths);
    return runInBackground([folder] {
        QDir dir(folder);
        // A missing folder counts as done.
        if (dir.exists() && !dir.removeRecursively())
            qCDebug(lcSample).noquote() << "Could not remove old sample data: could not delete" << folder;
    });
}

} // namespace peld
