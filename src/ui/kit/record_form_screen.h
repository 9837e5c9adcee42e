#pragma once

#include "ui/kit/form_field.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <utility>

#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace peld {

class AppBar;

// The frame of a screen that adds or changes one record: the title bar, a scrolling
// column at most 600 wide, the fields and the filled save button. Saving (the button,
// Enter in a one-line field, Ctrl+S) runs the form check; when it passes, the button is
// disabled while save() runs, and the screen closes handing the saved id back through
// the Navigator. A failed save keeps the form as typed, enables the button again and
// shows "Could not save: " and the sentence. Leaving by back hands back nothing; when
// the fields differ from what the form showed when it opened, the owner is asked
// "Discard changes?" first.
//
//     class GarageEditScreen : public RecordFormScreen {
//         GarageEditScreen(...) : RecordFormScreen(tr("Add garage"), tr("Add garage"))
//         {
//             name_ = lineEditor();
//             addField(new FormField(tr("Name"), name_, FormField::required))
//                 ->setCheck([this] { return requiredText(name_->text()); });
//             finishForm(name_);
//         }
//         QFuture<QString> save() override { return repository_->saveGarage(draft(), id_); }
//     };
class RecordFormScreen : public QWidget {
    Q_OBJECT

public:
    RecordFormScreen(const QString &title, const QString &saveLabel, QWidget *parent = nullptr);

    AppBar *appBar() const { return appBar_; }
    QPushButton *saveButton() const { return saveButton_; }
    FormCheck &form() { return form_; }
    bool isSaving() const { return saving_; }

    // What the save button does.
    void submit();

    // Whether a field differs from what the form showed when it opened.
    bool hasChanges() const;

protected:
    // Adds the field to the column and to the form check.
    FormField *addField(FormField *field);
    // Adds anything else (a hint, a row of chips) to the column.
    void addWidget(QWidget *widget);
    // Puts the save button last; `focusFirst` (may be null) gets the keyboard focus when
    // the screen shows.
    void finishForm(QWidget *focusFirst);

    // Writes the record; gives its id. Runs only after every check passed.
    virtual QFuture<QString> save() = 0;
    // Runs after a save stopped at the check, with the failing fields in order.
    virtual void checkFailed(const QList<FormField *> &failing) { Q_UNUSED(failing); }

    // Checks beyond the fields, run on every save after them (showing their own lines);
    // false refuses the save.
    virtual bool checkMore() { return true; }
    // For checkMore: the problem `text`, shown in `line`, belongs to `control`, and is in
    // its description. Unless a control higher up the form already took it in this save,
    // the keyboard goes to `control` and the line is said there.
    // `what` names it in the refused save's notice ("Service type"); without it, the
    // control's accessible name does.
    void refuseAt(QWidget *control, ErrorLine *line, const QString &text, const QString &what = {});
    void noteRefused(QWidget *control, const QString &name);
    // The notice a refused save shows (none when empty).
    void setRefusedNotice(const QString &text) { refusedNotice_ = text; }
    // Shows `page` in place of the form (loading, nothing to edit), or the form again for
    // null; saving does nothing while the form is not shown.
    void showInstead(QWidget *page);
    // Takes what the form shows now as what it opened with (after filling it in from a
    // record that arrived later).
    void markUnchanged();

    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> runSave();

    AppBar *appBar_;
    QStackedWidget *body_;
    QVBoxLayout *column_;
    QPushButton *saveButton_;
    FormCheck form_;
    QWidget *focusFirst_ = nullptr;
    bool focused_ = false;
    bool saving_ = false;
    QString refusedNotice_;
    // Where the keyboard went when the save running now was refused.
    QPointer<QWidget> refusedAt_;
    // What the save running now was refused for, with where it stands down the form.
    QList<std::pair<int, QString>> refusedNames_;
    std::optional<QStringList> openedWith_;
};

} // namespace peld
