#pragma once

#include <QDialog>

namespace peld {

// A modal dialog with a spinner and one line, shown while work that must not be
// interrupted runs. The owner cannot close it (Escape and the window's close are
// refused); only finish() does, or its parent going away.
class BusyDialog : public QDialog {
    Q_OBJECT

public:
    // Opens at once (with open()) over `parent`.
    static BusyDialog *showOver(QWidget *parent, const QString &text);

    void finish();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    BusyDialog(QWidget *parent, const QString &text);

    bool finishing_ = false;
};

} // namespace peld
