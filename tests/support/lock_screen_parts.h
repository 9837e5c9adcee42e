#pragma once

#include "ui/lock/lock_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace peld::test {

// A part of the lock screen by its object name.
template <typename W>
W *lockPart(const LockScreen *screen, const char *name)
{
    W *found = screen->findChild<W *>(QLatin1String(name));
    if (!found)
        qWarning("the lock screen has no part named %s", name);
    return found;
}

inline QLineEdit *passwordField(const LockScreen *s) { return lockPart<QLineEdit>(s, "password"); }
inline QLineEdit *confirmField(const LockScreen *s) { return lockPart<QLineEdit>(s, "confirm"); }
inline QAction *revealAction(const LockScreen *s) { return lockPart<QAction>(s, "reveal"); }
inline QCheckBox *rememberBox(const LockScreen *s) { return lockPart<QCheckBox>(s, "remember"); }
inline QLabel *errorLabel(const LockScreen *s) { return lockPart<QLabel>(s, "error"); }
inline QPushButton *submitButton(const LockScreen *s) { return lockPart<QPushButton>(s, "submit"); }
inline QPushButton *biometricButton(const LockScreen *s) { return lockPart<QPushButton>(s, "biometricUnlock"); }
inline QPushButton *forgotButton(const LockScreen *s) { return lockPart<QPushButton>(s, "forgotPassword"); }
inline QPushButton *sampleButton(const LockScreen *s) { return lockPart<QPushButton>(s, "trySample"); }
inline QPushButton *footerButton(const LockScreen *s) { return lockPart<QPushButton>(s, "footer"); }
inline QLabel *loadErrorLabel(const LockScreen *s) { return lockPart<QLabel>(s, "loadError"); }
inline QPushButton *retryButton(const LockScreen *s) { return lockPart<QPushButton>(s, "retry"); }
inline QPushButton *loadEraseButton(const LockScreen *s) { return lockPart<QPushButton>(s, "loadErase"); }
inline QLabel *recordsNote(const LockScreen *s) { return lockPart<QLabel>(s, "recordsNote"); }

} // namespace peld::test
