#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QFuture>
#include <QStringList>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace peld {

class CloudSyncService;

// Asks before everything on this device is deleted: the owner types ERASE, and while
// this device is signed in to a cloud drive may tick that its copy goes too. It is a
// window of its own, titled "Delete all data?" for the window list and screen readers;
// while it is open it keeps the keyboard and the mouse to itself, and a click anywhere
// outside it closes it with no answer.
class DeleteAllDialog : public QDialog {
    Q_OBJECT

public:
    // `drives`: the cloud drives whose sign-in it asks about.
    explicit DeleteAllDialog(QList<CloudSyncService *> drives, QWidget *parent = nullptr);

    // Opens the dialog; the answer is whether to delete the cloud copies as well, or
    // nothing when the owner cancelled.
    static QFuture<std::optional<bool>> ask(QWidget *parent, QList<CloudSyncService *> drives);

    bool deleteCloud() const { return deleteCloud_; }
    // The names of the signed-in drives, once known.
    const std::optional<QStringList> &signedIn() const { return signedIn_; }
    // Finishes when the signed-in drives are known.
    QFuture<void> signedInKnown() const { return known_; }

    // What deleting means, the cloud copy included.
    QLabel *consequencesText() const { return consequences_; }
    QLineEdit *confirmationField() const { return confirmation_; }
    QCheckBox *cloudTick() const { return cloudTick_; }
    QLabel *cloudTickText() const { return cloudText_; }
    QPushButton *deleteButton() const { return delete_; }
    QPushButton *cancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What is deleted, the cloud choice and the typed confirmation.
    void fillContent(QWidget *content);
    // Cancel, then the red "Delete all data".
    void addButtons(QHBoxLayout *buttons);
    // The tick, the typed word and the buttons.
    void followEntries();
    void findSignedIn();
    void refresh();
    void fitHeight();

    QList<CloudSyncService *> drives_;
    bool deleteCloud_ = false;
    std::optional<QStringList> signedIn_;
    QFuture<void> known_;
    QLabel *consequences_;
    QLineEdit *confirmation_;
    QCheckBox *cloudTick_;
    QLabel *cloudText_;
    QPushButton *delete_;
    QPushButton *cancel_;
};

} // namespace peld
