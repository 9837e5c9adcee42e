#include "ui/vehicles/document_details_dialog.h"

#include "ui/common/choice_box.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/save_keys.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

const QStringList &documentCategories()
{
    static const QStringList categories{
        QStringLiteral("MOT certificate"), QStringLiteral("Insurance"), QStringLiteral("V5C / logbook"),
        QStringLiteral("Service invoice"), QStringLiteral("Receipt"),   QStringLiteral("Warranty"),
        QStringLiteral("Manual"),          QStringLiteral("Other")};
    return categories;
}

DocumentDetailsDialog::DocumentDetailsDialog(const QString &heading, const std::optional<QString> &title,
                                             const QString &category, QWidget *parent)
    : QDialog(parent), category_(new ChoiceBox), save_(new QPushButton(tr("Save"))), heading_(heading)
{
    setObjectName(QStringLiteral("documentDetailsDialog"));
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);

    auto *form = new QWidget;
    form->setFixedWidth(formWidth);
    auto *column = new QVBoxLayout(form);
    packTight(column);
    if (title) {
        title_ = lineEditor(*title);
        title_->setObjectName(QStringLiteral("documentTitle"));
        capitaliseAsTyped(title_, Capitals::sentences);
        titleField_ = form_.add(new FormField(tr("Title"), title_, FormField::required));
        titleField_->setCheck([this] { return requiredText(title_->text()); });
        column->addWidget(titleField_);
        column->addSpacing(Spacing::gap::items);
    }
    category_->setObjectName(QStringLiteral("documentCategory"));
    category_->addItems(documentCategories());
    category_->setCurrentIndex(documentCategories().contains(category)
                                   ? int(documentCategories().indexOf(category))
                                   : int(documentCategories().indexOf(QStringLiteral("Other"))));
    category_->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(new FormField(tr("Category"), category_));

    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel, "text");
    cancel->setAutoDefault(false);
    save_->setObjectName(QStringLiteral("save"));
    setVariant(save_, "filled");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &DocumentDetailsDialog::save);
    saveOnKeys(this, save_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::formDialog);
    layout->setSpacing(Spacing::gap::section);
    auto *headingLabel = new QLabel(heading);
    headingLabel->setObjectName(QStringLiteral("heading"));
    headingLabel->setTextFormat(Qt::PlainText);
    setRole(headingLabel, "heading");
    layout->addWidget(headingLabel);
    layout->addWidget(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    save_->setDefault(true);

    if (title_) {
        title_->setFocus();
        title_->selectAll();
    } else {
        category_->setFocus();
    }
    leaveCheck_.markUnchanged();
}

QString DocumentDetailsDialog::heading() const { return heading_; }

void DocumentDetailsDialog::save()
{
    if (!form_.run().isEmpty())
        return;
    DocumentDetails details;
    if (title_)
        details.title = title_->text().trimmed();
    const QString chosen = category_->currentText();
    details.category = documentCategories().contains(chosen) ? chosen : QStringLiteral("Other");
    details_ = details;
    accept();
}

QFuture<std::optional<DocumentDetails>> DocumentDetailsDialog::ask(QWidget *parent, const QString &heading,
                                                                   const std::optional<QString> &title,
                                                                   const QString &category)
{
    auto *dialog = new DocumentDetailsDialog(heading, title, category, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFuture<std::optional<DocumentDetails>> answer = dialogAnswer<std::optional<DocumentDetails>>(
        dialog, [dialog](int result) { return result == QDialog::Accepted ? dialog->details() : std::nullopt; },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

void DocumentDetailsDialog::reject()
{
    leaveCheck_.reject([this] { QDialog::reject(); });
}

} // namespace peld
