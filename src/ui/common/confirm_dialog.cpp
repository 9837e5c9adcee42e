#include "ui/common/confirm_dialog.h"

#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace peld {

namespace {

// The widest a confirmation grows on a wide screen: a long question wraps instead.
constexpr int messageWidth = 560;

QFuture<bool> ask(QWidget *parent, const QString &windowTitle, const QString &title, const QString &message,
                  const QString &acceptLabel, const QString &rejectLabel,
                  const QString &objectName = QStringLiteral("confirmDialog"))
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(windowTitle);

    // The message may quote record text of any length: it wraps anywhere in a long word, and
    // the dialog is never wider than the screen it opens on, so both answers stay in reach.
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("message"));
    setWrappingText(text, message);
    auto *cancel = new QPushButton(rejectLabel);
    cancel->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel, "text");
    auto *remove = new QPushButton(acceptLabel);
    remove->setObjectName(QStringLiteral("accept"));
    setVariant(remove, "filled");
    // The safe answer is the default; a button the owner tabs to takes Enter while focused.
    cancel->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    auto *layout = new QVBoxLayout(dialog);
    if (!title.isEmpty()) {
        auto *heading = new QLabel;
        setWrappingText(heading, title);
        setRole(heading, "heading");
        layout->addWidget(heading);
    }
    layout->setContentsMargins(Spacing::padding::dialog);
    layout->setSpacing(Spacing::gap::message);
    layout->addWidget(text);
    layout->addLayout(buttons);

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog->setMaximumWidth(std::min(screen->availableGeometry().width(), messageWidth));

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    QFuture<bool> answer =
        dialogAnswer<bool>(dialog, [](int result) { return result == QDialog::Accepted; }, false);
    returnFocusAfter(dialog);
    dialog->open();
    cancel->setFocus(Qt::OtherFocusReason);
    return answer;
}

} // namespace

QFuture<bool> confirmDialog(QWidget *parent, const QString &message)
{
    return ask(parent, QObject::tr("Confirm deletion"), QString(), message, QObject::tr("Delete"),
               QObject::tr("Cancel"));
}

QFuture<bool> questionDialog(QWidget *parent, const QString &title, const QString &message,
                             const QString &acceptLabel, const QString &rejectLabel)
{
    return ask(parent, title, title, message, acceptLabel, rejectLabel);
}

QFuture<bool> discardChangesDialog(QWidget *parent)
{
    const QString title = QObject::tr("Discard changes?");
    return ask(parent, title, title, QObject::tr("What you changed on this screen has not been saved."),
               QObject::tr("Discard"), QObject::tr("Keep editing"), QStringLiteral("discardChangesDialog"));
}

} // namespace peld
