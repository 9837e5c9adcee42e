#include "ui/common/confirm_dialog.h"

#include "ui/common/dialog_answer.h"
#include "ui/common/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

QFuture<bool> confirmDialog(QWidget *parent, const QString &message)
{
    return questionDialog(parent, QString(), message, QObject::tr("Delete"));
}

QFuture<bool> questionDialog(QWidget *parent, const QString &title, const QString &message,
                             const QString &acceptLabel, const QString &rejectLabel)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);

    auto *text = new QLabel(message);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *cancel = new QPushButton(rejectLabel);
    cancel->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel, "text");
    auto *remove = new QPushButton(acceptLabel);
    remove->setObjectName(QStringLiteral("accept"));
    setVariant(remove, "filled");
    cancel->setAutoDefault(false);
    remove->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    auto *layout = new QVBoxLayout(dialog);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title);
        heading->setTextFormat(Qt::PlainText);
        setRole(heading, "heading");
        layout->addWidget(heading);
    }
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(20);
    layout->addWidget(text);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    QFuture<bool> answer =
        dialogAnswer<bool>(dialog, [](int result) { return result == QDialog::Accepted; }, false);
    dialog->open();
    return answer;
}

} // namespace peld
