#include "ui/common/busy_dialog.h"

#include "ui/common/progress_ring.h"
#include "ui/common/spacing.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace peld {

BusyDialog::BusyDialog(QWidget *parent, const QString &text) : QDialog(parent)
{
    setObjectName(QStringLiteral("busyDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // What the window list and screen readers call it.
    setWindowTitle(text);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    setMargins(layout, Spacing::xl);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(new ProgressRing(28));
    layout->addWidget(label, 1);
}

BusyDialog *BusyDialog::showOver(QWidget *parent, const QString &text)
{
    auto *dialog = new BusyDialog(parent, text);
    dialog->open();
    return dialog;
}

void BusyDialog::finish()
{
    finishing_ = true;
    done(QDialog::Accepted);
}

void BusyDialog::reject()
{
    if (finishing_)
        QDialog::reject();
}

void BusyDialog::closeEvent(QCloseEvent *event)
{
    if (finishing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace peld
