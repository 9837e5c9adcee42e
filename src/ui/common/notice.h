#pragma once

#include "ui/accessibility/accessible_control.h"

#include <QLabel>

namespace peld {

class NoticeHost;

// The label of the short notices at the bottom of a window, made and driven by that
// window's NoticeHost (show notices with showNotice, notice_host.h). It draws in the
// theme's inverse colours over whatever screen the window shows, and stays above the
// window's other children, also those added while it shows. Screen readers see it as an
// alert, announced each time it shows a text.
class Notice : public QLabel, public AccessibleControl {
    Q_OBJECT

public:
    // The notice label of that window, if a notice was ever shown there.
    static Notice *of(QWidget *anyWidget);
    // Notices of `widget`'s window sit above it while it is shown (a footer, a row of
    // buttons at the bottom), so they never cover what the owner may want to press.
    static void keepClearOf(QWidget *widget);

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    bool acceptsAccessiblePress() const override { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class NoticeHost;
    explicit Notice(QWidget *window);
    // Shows `text` (plain text) at the bottom of the window, on top of everything in it.
    void present(const QString &text);
    // Sizes the label to its whole text at the width the window allows.
    void place();
};

} // namespace peld
