#pragma once

#include "records/copy_progress.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QProgressDialog;
class QWidget;

namespace peld {

// How far the copying of a large import has come, in a dialog over `from`'s window with
// Cancel, which stops the import. Shown only once the files to copy reach
// `largeCopyBytes`: a smaller import is over before it would be read. Gone with finish()
// or with `from`.
class CopyProgressDisplay final : public QObject {
public:
    static constexpr qint64 largeCopyBytes = 64LL * 1024 * 1024;

    CopyProgressDisplay(QWidget *from, std::shared_ptr<CopyProgress> progress);
    ~CopyProgressDisplay() override;

    // The import is over: the dialog goes, and this with it.
    void finish();

private:
    void update();

    QWidget *from_;
    std::shared_ptr<CopyProgress> progress_;
    QTimer timer_;
    QPointer<QProgressDialog> dialog_;
};

} // namespace peld
