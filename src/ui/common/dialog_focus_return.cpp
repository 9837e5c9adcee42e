#include "ui/common/dialog_focus_return.h"

#include "ui/common/keyboard_focus.h"
#include "ui/common/screen_stack.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace peld {

void returnFocusAfter(QDialog *dialog)
{
    const QPointer<QWidget> before = QApplication::focusWidget();
    const QPointer<QWidget> owner = dialog->parentWidget();
    QObject::connect(dialog, &QDialog::finished, dialog, [before, owner] {
        // A list still open over the dialog (a file name's completions) would keep the
        // window from taking the keyboard back once the dialog is gone: it goes with it.
        // Nothing else can have one open while the dialog is.
        for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open)
            QApplication::activePopupWidget()->close();
        QWidget *back = before && before->isVisible() && before->isEnabled() ? before.data() : nullptr;
        QWidget *window = back ? back->window() : owner ? owner->window() : nullptr;
        if (!window)
            return;
        // The window system gives the window back its focus only on some platforms; asked
        // again once the dialog's window is gone, as some give it to none in between.
        window->activateWindow();
        QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
            if (window && !QApplication::activeWindow())
                window->activateWindow();
        });
        if (back) {
            back->setFocus(Qt::OtherFocusReason);
            return;
        }
        ScreenStack *stack = ScreenStack::of(owner);
        focusInto(stack && stack->top() ? stack->top() : owner.data());
    });
}

} // namespace peld
