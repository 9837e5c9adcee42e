#pragma once

#include "sync/cloud_auth.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace peld {

class Clipboard;

// "Sign in to <drive>": the page to open and the code to enter there, while the sign-in
// waits for the owner's approval. The address is plain selectable text, never a link that
// opens. "Copy code" puts the code on the clipboard and leaves the dialog open; "Cancel",
// Escape and the window's close button all close it with rejected().
class CodeDialog final : public QDialog {
    Q_OBJECT

public:
    CodeDialog(const QString &driveName, const DeviceCode &code, const QString &hint, Clipboard &clipboard,
               QWidget *parent);

    QLabel *addressLabel() const { return address_; }
    QLabel *codeLabel() const { return code_; }
    QPushButton *copyButton() const { return copy_; }
    QPushButton *cancelButton() const { return cancel_; }

private:
    void copyCode();

    Clipboard &clipboard_;
    QString userCode_;
    QLabel *address_;
    QLabel *code_;
    QPushButton *copy_;
    QPushButton *cancel_;
};

} // namespace peld
