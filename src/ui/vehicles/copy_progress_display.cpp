#include "ui/vehicles/copy_progress_display.h"

#include "ui/common/dialog_focus_return.h"
#include "ui/vehicles/document_section.h"

#include <QProgressDialog>
#include <QWidget>

namespace peld {

namespace {

constexpr int stepsOfTheBar = 1000;
constexpr int refreshMs = 150;

} // namespace

CopyProgressDisplay::CopyProgressDisplay(QWidget *from, std::shared_ptr<CopyProgress> progress)
    : QObject(from), from_(from), progress_(std::move(progress))
{
    timer_.setInterval(refreshMs);
    connect(&timer_, &QTimer::timeout, this, &CopyProgressDisplay::update);
    timer_.start();
}

CopyProgressDisplay::~CopyProgressDisplay()
{
    if (dialog_)
        dialog_->deleteLater();
}

void CopyProgressDisplay::finish() { deleteLater(); }

void CopyProgressDisplay::update()
{
    const qint64 total = progress_->total();
    if (total < largeCopyBytes || progress_->cancelled())
        return;
    if (!dialog_) {
        dialog_ = new QProgressDialog(from_->window());
        dialog_->setObjectName(QStringLiteral("copyProgress"));
        dialog_->setWindowTitle(tr("Copying files"));
        dialog_->setRange(0, stepsOfTheBar);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setWindowModality(Qt::WindowModal);
        connect(dialog_, &QProgressDialog::canceled, this, [progress = progress_] { progress->cancel(); });
        returnFocusAfter(dialog_);
        dialog_->open();
    }
    const qint64 done = std::min(progress_->done(), total);
    dialog_->setLabelText(tr("Copying %1 of %2 into PELD...").arg(documentSizeText(done), documentSizeText(total)));
    dialog_->setValue(int(done * stepsOfTheBar / total));
}

} // namespace peld
