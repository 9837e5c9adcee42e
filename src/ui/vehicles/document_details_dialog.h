#pragma once

#include "ui/kit/form_field.h"

#include "ui/common/dialog_leave_check.h"

#include <QDialog>
#include <QFuture>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace peld {

// The eight document categories in the order they are offered; "Other" is the default.
const QStringList &documentCategories();

// The owner's answer: the trimmed title (absent when the dialog showed no title field)
// and the chosen category.
struct DocumentDetails {
    std::optional<QString> title;
    QString category;

    friend bool operator==(const DocumentDetails &, const DocumentDetails &) = default;
};

// Asks for a document's title and category. The title field shows only when an initial
// title is given and must not be blank; a category that is not one of the eight starts
// as "Other". It writes nothing: Save hands back the details, Cancel nothing.
class DocumentDetailsDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int formWidth = 400;

    DocumentDetailsDialog(const QString &heading, const std::optional<QString> &title, const QString &category,
                          QWidget *parent = nullptr);

    // Opens the dialog over `parent` (window-modal, never exec) and gives its answer.
    static QFuture<std::optional<DocumentDetails>> ask(QWidget *parent, const QString &heading,
                                                       const std::optional<QString> &title, const QString &category);

    QLineEdit *titleEdit() const { return title_; } // null without a title field
    FormField *titleField() const { return titleField_; }
    QComboBox *categoryChoice() const { return category_; }
    QPushButton *saveButton() const { return save_; }
    QString heading() const;
    const std::optional<DocumentDetails> &details() const { return details_; }

    // What Save does: checks, then closes with the details.
    void save();
    // Cancel, Escape and the close button: asks first when something was typed.
    void reject() override;

private:
    QLineEdit *title_ = nullptr;
    FormField *titleField_ = nullptr;
    QComboBox *category_;
    QPushButton *save_;
    QString heading_;
    FormCheck form_;
    std::optional<DocumentDetails> details_;
    DialogLeaveCheck leaveCheck_{this, this};
};

} // namespace peld
