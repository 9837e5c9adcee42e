#include "platform/clipboard.h"

#include "core/errors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QFuture>

namespace peld {

QFuture<void> SystemClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(UserError(QStringLiteral("The clipboard is not available."))));
    clipboard->setText(text);
    return QtFuture::makeReadyFuture();
}

} // namespace peld
