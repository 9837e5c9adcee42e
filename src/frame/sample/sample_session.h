#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>

namespace peld {

class AppPaths;
class DocumentService;
class PhotoService;
class RecordDatabase;
class VehicleRepository;

// A throw-away set of made-up records in a folder of its own, shown instead of the
// owner's while the sample mode is open.
class SampleSession {
public:
    // Opens a ready session (with the sample-mode flag set), or fails with the error of
    // the step that failed after removing what it made.
    using Opener = std::function<QCoro::Task<std::unique_ptr<SampleSession>>()>;

    virtual ~SampleSession() = default;

    virtual RecordDatabase &database() = 0;
    virtual VehicleRepository &repository() = 0;
    virtual PhotoService &photoService() = 0;
    virtual DocumentService &documentService() = 0;

    // Clears the sample-mode flag, closes the database and deletes the folder. Never fails.
    virtual QCoro::Task<void> close() = 0;

    // "peld_sample_data" in the application-data folder (not created).
    static QString root(const AppPaths &paths);
    // Deletes `folder` with everything in it, never following a link out of it.
    static bool removeFolder(const QString &folder, QString *error = nullptr);
    // Deletes the folder an earlier session left behind. Never fails.
    static QFuture<void> deleteLeftovers(const AppPaths &paths);
};

} // namespace peld
