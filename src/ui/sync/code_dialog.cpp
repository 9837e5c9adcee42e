#include "ui/sync/code_dialog.h"

#include "ui/common/scroll_page.h"
#include "ui/common/keyboard_focus.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "platform/clipboard.h"
#include "ui/common/notice_host.h"
#include "ui/common/progress_ring.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

CodeDialog::CodeDialog(const QString &driveName, const DeviceCode &code, const QString &hint, Clipboard &clipboard,
                       QWidget *parent)
    : QDialog(parent), clipboard_(clipboard), userCode_(code.userCode)
{
    setObjectName(QStringLiteral("codeDialog"));
    const QString title = tr("Sign in to ") + driveName;
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(400);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    noMargins(column);
    column->setSpacing(Spacing::gap::parts);
    QLabel *heading = paragraph(title, "heading");
    column->addWidget(heading);
    column->addWidget(paragraph(tr("On this or any other device, open this web page:")));
    // The provider's address, shown for the owner to type or copy: plain text, so
    // nothing in it can become a link or markup.
    address_ = selectableParagraph(code.verificationUri);
    address_->setObjectName(QStringLiteral("verificationAddress"));
    address_->setAccessibleDescription(tr("Sign-in web page"));
    column->addWidget(address_);
    column->addWidget(paragraph(tr("and enter this code:")));
    code_ = selectableParagraph(code.userCode);
    code_->setObjectName(QStringLiteral("userCode"));
    code_->setAccessibleDescription(tr("Sign-in code"));
    QFont codeFont = code_->font();
    codeFont.setBold(true);
    codeFont.setPointSizeF(codeFont.pointSizeF() * 1.6);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    code_->setFont(codeFont);
    column->addWidget(code_);
    QLabel *hintLabel = paragraph(hint, "secondary");
    hintLabel->setObjectName(QStringLiteral("codeHint"));
    column->addWidget(hintLabel);
    auto *waiting = new QHBoxLayout;
    waiting->setSpacing(Spacing::gap::normal);
    auto *spinner = new ProgressRing(18);
    spinner->setObjectName(QStringLiteral("signInSpinner"));
    waiting->addWidget(spinner);
    QLabel *waitingText = paragraph(tr("Waiting for you to sign in..."));
    waitingText->setObjectName(QStringLiteral("waitingText"));
    waiting->addWidget(waitingText, 1);
    column->addLayout(waiting);
    column->addStretch(1);

    QScrollArea *scroll = scrollPage(content, {.onDialogBackground = true});

    copy_ = new QPushButton(tr("Copy code"));
    copy_->setObjectName(QStringLiteral("copyCode"));
    setVariant(copy_, "filled");
    copy_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancelSignIn"));
    setVariant(cancel_, "text");
    cancel_->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(copy_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::dialog);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    connect(copy_, &QPushButton::clicked, this, &CodeDialog::copyCode);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CodeDialog::copyCode()
{
    const QString copied = userCode_;
    bindResult(
        this, clipboard_.setText(copied),
        [this, copied] { showNotice(this, tr("Copied %1").arg(copied), NoticeKind::info, copiedNoticeTopic()); },
        [this](const std::exception &e) {
            showNotice(this, tr("Could not copy: %1").arg(errorText(e)), NoticeKind::failure);
        });
}

} // namespace peld
