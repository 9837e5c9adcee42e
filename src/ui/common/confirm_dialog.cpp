#include "ui/common/confirm_dialog.h"

#include "ui/common/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace peld {

QFuture<bool> confirmDialog(QWidget *parent, const QString &message)
{
    return questionDialog(parent, QString(), message, QObject::tr("Delete"));
}

QFuture<bool> questionDialog(QWidget *parent, const QString &title, const QString &message,
                             const QString &acceptLabel)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](bool value) {
        if (std::exchange(*answered, true))
            return;
        promise->addResult(value);
        promise->finish();
    };

    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);

    auto *text = new QLabel(message);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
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
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) { answer(result == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(false); });

    dialog->open();
    return promise->future();
}

} // namespace peld
