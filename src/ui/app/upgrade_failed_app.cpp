#include "ui/app/upgrade_failed_app.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "frame/format/date_format.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

QLabel *line(const QString &text, bool selectable = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setCursor(Qt::IBeamCursor);
    }
    return label;
}

} // namespace

UpgradeFailedApp::UpgradeFailedApp(QString error, std::optional<QString> backup, RestoreAction restore,
                                   std::optional<QDate> earlierCopyMadeOn, QWidget *parent)
    : QWidget(parent), error_(std::move(error)), backup_(std::move(backup)), restoreAction_(std::move(restore)),
      message_(line(QString()))
{
    setObjectName(QStringLiteral("upgradeFailedApp"));
    setWindowTitle(QStringLiteral("PELD"));

    auto *appBar = new AppBar(tr("PELD could not open its data"));
    const CentredColumn body = makeCentredColumn(700, Spacing::padding::window);
    QVBoxLayout *c = body.column;
    c->setSpacing(Spacing::gap::none);
    c->addWidget(line(tr("Something went wrong while opening or upgrading the database. Nothing has been deleted.")));
    c->addSpacing(Spacing::gap::items);
    QLabel *errorLine = line(error_, true);
    errorLine->setObjectName(QStringLiteral("error"));
    setRole(errorLine, "small");
    c->addWidget(errorLine);
    c->addSpacing(Spacing::gap::section);
    if (!backup_) {
        c->addWidget(line(tr("No safety copy was made this time (none was needed, or it could not be made). If you use "
                             "OneDrive or Google Drive sync, signing in and syncing will bring your data back.")));
    } else {
        c->addWidget(line(earlierCopyMadeOn ? tr("PELD has an earlier safety copy of your data, made on %1. Putting it "
                                                 "back loses what was entered after that day; the damaged file is kept "
                                                 "beside the copy:")
                                                  .arg(formatDate(*earlierCopyMadeOn))
                                            : tr("Just before upgrading, PELD made a safety copy of your data as it was:")));
        c->addSpacing(Spacing::gap::compact);
        QLabel *path = line(*backup_, true);
        path->setObjectName(QStringLiteral("backupPath"));
        c->addWidget(path);
        c->addSpacing(Spacing::gap::section);
        restoreButton_ = new QPushButton(tr("Put the safety copy back"));
        restoreButton_->setObjectName(QStringLiteral("restore"));
        restoreButton_->setIcon(materialIcon(QStringLiteral("restore"), Theme::current().onPrimary));
        setVariant(restoreButton_, "filled");
        connect(restoreButton_, &QPushButton::clicked, this, [this] { this->restore(); });
        c->addWidget(restoreButton_, 0, Qt::AlignLeft);
    }
    c->addSpacing(Spacing::gap::section);
    message_->setObjectName(QStringLiteral("message"));
    message_->hide();
    c->addWidget(message_);
    c->addStretch();

    auto *layout = new QVBoxLayout(this);
    packTight(layout);
    layout->addWidget(appBar);
    layout->addWidget(body.scrollArea, 1);
}

void UpgradeFailedApp::applyOwnTheme() { applyTheme(buildSeededTheme(QColor::fromRgba(0xFF009688))); }

QString UpgradeFailedApp::message() const { return message_->text(); }

void UpgradeFailedApp::restore()
{
    if (busy_ || !backup_ || !restoreAction_)
        return;
    busy_ = true;
    restoreButton_->setEnabled(false);
    const auto finish = [this](const QString &outcome) {
        message_->setText(outcome);
        message_->show();
        busy_ = false;
        restoreButton_->setEnabled(true);
    };
    bindResult(
        this, restoreAction_(*backup_),
        [finish] { finish(tr("The safety copy has been put back. Close PELD completely and open it again.")); },
        [finish](const std::exception &e) {
            finish(tr("Could not restore the safety copy: %1").arg(errorText(e)));
        });
}

} // namespace peld
