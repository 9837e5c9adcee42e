#include "ui/settings/delete_all_dialog.h"

#include "core/bound_task.h"
#include "core/task_future.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"
#include "sync/erase_service.h"
#include "ui/common/scroll_page.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

Q_LOGGING_CATEGORY(lcDeleteAll, "peld.ui.deleteAll")

namespace {

constexpr int fullHeight = 520;

// The display names of the cloud drives signed in on this device.
QCoro::Task<QStringList> signedInDrives(QList<CloudSyncService *> drives)
{
    QStringList names;
    for (CloudSyncService *drive : drives) {
        try {
            if (co_await drive->auth().isSignedIn())
                names.append(drive->name());
        } catch (const std::exception &e) {
            qCDebug(lcDeleteAll) << "could not ask" << drive->name() << "for its sign-in:" << e.what();
        }
    }
    co_return names;
}

} // namespace

DeleteAllDialog::DeleteAllDialog(QList<CloudSyncService *> drives, QWidget *parent)
    : QDialog(parent), drives_(std::move(drives)), consequences_(nullptr), confirmation_(new QLineEdit), cloudTick_(new QCheckBox), cloudText_(new QLabel),
      delete_(new QPushButton(tr("Delete all data"))), cancel_(new QPushButton(tr("Cancel")))
{
    setObjectName(QStringLiteral("deleteAllDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Not a popup window: those are left out of what assistive technology is shown.
    setRole(this, "dismissible");
    setWindowTitle(tr("Delete all data?"));

    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(QStringLiteral("warning"), Theme::current().error, 40, devicePixelRatioF()));
    auto *title = paragraph(tr("Delete all data?"));
    setRole(title, "heading");

    auto *content = new QWidget;
    fillContent(content);

    // The texts sit on the dialog's own background.
    QScrollArea *scroll = scrollPage(content, {.onDialogBackground = true});

    auto *buttons = new QHBoxLayout;
    addButtons(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::dialog);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    resize(480, fullHeight);

    followEntries();
    confirmation_->setFocus();
    refresh();
    findSignedIn();
}

void DeleteAllDialog::fillContent(QWidget *content)
{
    auto *body = new QVBoxLayout(content);
    noMargins(body);
    body->setSpacing(Spacing::gap::items);
    body->addWidget(paragraph(tr("This permanently deletes everything PELD holds on THIS device: all vehicles and "
                                 "records, photos and documents, settings, your password and recovery code, and "
                                 "your OneDrive / Google Drive sign-ins. PELD then starts again as new.")));
    consequences_ = paragraph(QString());
    consequences_->setObjectName(QStringLiteral("consequences"));
    body->addWidget(consequences_);
    cloudTick_->setObjectName(QStringLiteral("cloudTick"));
    cloudText_->setText(tr("Removes PELD's synced records, photos and documents from the cloud for good, so a "
                           "later sync cannot bring them back. Other devices keep their own data and would send it "
                           "up again if they sync."));
    cloudText_->setTextFormat(Qt::PlainText);
    cloudText_->setWordWrap(true);
    setRole(cloudText_, "secondary");
    cloudText_->setContentsMargins(Spacing::padding::checkIndent, Spacing::none, Spacing::none, Spacing::none);
    body->addWidget(cloudTick_);
    body->addWidget(cloudText_);
    QLabel *typeErase = paragraph(tr("Type ERASE to confirm:"));
    typeErase->setBuddy(confirmation_);
    body->addWidget(typeErase);
    confirmation_->setObjectName(QStringLiteral("confirmation"));
    confirmation_->setAccessibleName(tr("Type ERASE to confirm"));
    confirmation_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    body->addWidget(confirmation_);
}

void DeleteAllDialog::addButtons(QHBoxLayout *buttons)
{
    cancel_->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel_, "text");
    delete_->setObjectName(QStringLiteral("deleteAll"));
    setVariant(delete_, "danger");
    for (QPushButton *button : {cancel_, delete_})
        button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(delete_);
}

void DeleteAllDialog::followEntries()
{
    connect(cloudTick_, &QCheckBox::toggled, this, [this](bool on) { deleteCloud_ = on; });
    connect(confirmation_, &QLineEdit::textChanged, this, &DeleteAllDialog::refresh);
    connect(confirmation_, &QLineEdit::returnPressed, this, [this] {
        if (delete_->isEnabled())
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(delete_, &QPushButton::clicked, this, &QDialog::accept);
}

QFuture<std::optional<bool>> DeleteAllDialog::ask(QWidget *parent, QList<CloudSyncService *> drives)
{
    auto *dialog = new DeleteAllDialog(std::move(drives), parent);
    QFuture<std::optional<bool>> answer = dialogAnswer<std::optional<bool>>(
        dialog,
        [dialog](int result) {
            return result == QDialog::Accepted ? std::optional<bool>(dialog->deleteCloud()) : std::nullopt;
        },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->show();
    dialog->activateWindow();
    dialog->confirmationField()->setFocus();
    return answer;
}

void DeleteAllDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    qApp->installEventFilter(this);
    fitHeight();
}

void DeleteAllDialog::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void DeleteAllDialog::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool DeleteAllDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Input meant for the application's other windows: a press closes this one with no
    // answer, and nothing reaches them while it is open.
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() == this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return true;
    case QEvent::ShortcutOverride:
        // Accepted here, so no shortcut of the other window answers the key either.
        event->accept();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void DeleteAllDialog::findSignedIn()
{
    const OnceAnswer<void> known;
    known_ = known.future();
    bindResult(this, signedInDrives(drives_), [this, known](const QStringList &names) {
        signedIn_ = names;
        refresh();
        known.answer();
    });
}

void DeleteAllDialog::fitHeight()
{
    // As high as what it says (less without the tick), up to its first height; more
    // scrolls. Measured once laid out.
    auto *scroll = findChild<QScrollArea *>();
    if (!isVisible() || !scroll || !scroll->widget())
        return;
    const int needed = scroll->widget()->heightForWidth(scroll->viewport()->width());
    if (needed > 0)
        resize(width(), qMin(fullHeight, height() - scroll->viewport()->height() + needed));
}

void DeleteAllDialog::refresh()
{
    const bool offerCloud = signedIn_ && !signedIn_->isEmpty();
    if (offerCloud)
        cloudTick_->setText(tr("Also delete my %1 copy").arg(signedIn_->join(QStringLiteral(" and "))));
    cloudTick_->setVisible(offerCloud);
    cloudText_->setVisible(offerCloud);
    // The option below is spoken of only while it is there.
    const QString undone = tr("It cannot be undone and nothing can be restored from this device afterwards, "
                              "including from a sync file or backup made on it.");
    const QString cloudCopy =
        offerCloud ? tr("Unless you tick the option below, your copy in OneDrive or Google Drive is NOT deleted: you "
                        "can bring that back by signing in and syncing again, but anything that was never synced is "
                        "lost for good.")
                   : tr("Your copy in OneDrive or Google Drive is NOT deleted: you can bring that back by signing in "
                        "and syncing again, but anything that was never synced is lost for good.");
    consequences_->setText(undone + u' ' + cloudCopy);
    fitHeight();
    delete_->setEnabled(EraseService::isConfirmed(confirmation_->text()));
}

} // namespace peld
