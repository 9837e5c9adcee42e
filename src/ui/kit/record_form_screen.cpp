#include "ui/kit/record_form_screen.h"

#include "core/bound_task.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/form_snapshot.h"
#include "ui/common/save_keys.h"
#include "ui/common/screen_stack.h"
#include "ui/common/theme.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"

#include <QCoroFuture>
#include <algorithm>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace peld {

RecordFormScreen::RecordFormScreen(const QString &title, const QString &saveLabel, QWidget *parent)
    : QWidget(parent), appBar_(new AppBar(title)), body_(new QStackedWidget), saveButton_(new QPushButton(saveLabel))
{
    const CentredColumn body = makeCentredColumn(600, Spacing::padding::page);
    column_ = body.column;
    column_->setSpacing(Spacing::gap::section);
    QVBoxLayout *layout = underAppBar(this, appBar_);
    body_->addWidget(body.scrollArea);
    layout->addWidget(body_, 1);

    setVariant(saveButton_, "filled");
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &RecordFormScreen::submit);
    saveOnKeys(this, saveButton_);
    ScreenStack::setLeaveCheck(this, [this] { return hasChanges(); });
}

bool RecordFormScreen::hasChanges() const
{
    return openedWith_ && !saving_ && body_->currentIndex() == 0 && formSnapshot(body_->widget(0)) != *openedWith_;
}

void RecordFormScreen::markUnchanged()
{
    if (body_->currentIndex() == 0)
        openedWith_ = formSnapshot(body_->widget(0));
}

FormField *RecordFormScreen::addField(FormField *field)
{
    column_->addWidget(field);
    if (auto *line = qobject_cast<QLineEdit *>(field->editor()))
        connect(line, &QLineEdit::returnPressed, this, &RecordFormScreen::submit);
    return form_.add(field);
}

void RecordFormScreen::addWidget(QWidget *widget) { column_->addWidget(widget); }

void RecordFormScreen::finishForm(QWidget *focusFirst)
{
    focusFirst_ = focusFirst;
    column_->addSpacing(Spacing::gap::normal);
    column_->addWidget(saveButton_);
    column_->addStretch();
}

void RecordFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!openedWith_)
        markUnchanged();
    if (focused_ || !focusFirst_)
        return;
    focused_ = true;
    // After the stack has given the screen itself the focus.
    QTimer::singleShot(0, focusFirst_, [field = QPointer<QWidget>(focusFirst_)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void RecordFormScreen::showInstead(QWidget *page)
{
    QWidget *form = body_->widget(0);
    for (int i = body_->count() - 1; i > 0; --i) {
        QWidget *old = body_->widget(i);
        if (old == page)
            continue;
        body_->removeWidget(old);
        old->deleteLater();
    }
    if (page && body_->indexOf(page) < 0)
        body_->addWidget(page);
    body_->setCurrentWidget(page ? page : form);
    if (!page)
        markUnchanged();
}

void RecordFormScreen::noteRefused(QWidget *control, const QString &name)
{
    if (!name.isEmpty())
        refusedNames_.append({control->mapTo(this, QPoint(0, 0)).y(), name});
}

void RecordFormScreen::refuseAt(QWidget *control, ErrorLine *line, const QString &text, const QString &what)
{
    if (!control)
        return;
    noteRefused(control, what.isEmpty() ? control->accessibleName() : what);
    line->setField(control);
    if (refusedAt_ && refusedAt_->mapTo(this, QPoint(0, 0)).y() <= control->mapTo(this, QPoint(0, 0)).y()) {
        line->describe(text);
        return;
    }
    refusedAt_ = control;
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(control, 0, 24);
            break;
        }
    }
    line->sayAtField(text);
}

void RecordFormScreen::submit()
{
    if (saving_ || body_->currentIndex() != 0)
        return;
    runSave();
}

QCoro::Task<void> RecordFormScreen::runSave()
{
    const QList<FormField *> failing = form_.run();
    refusedAt_ = failing.isEmpty() ? nullptr : failing.constFirst()->editor();
    refusedNames_.clear();
    for (FormField *field : failing)
        noteRefused(field->editor(), field->editor()->accessibleName());
    const bool restPasses = checkMore();
    if (!failing.isEmpty() || !restPasses) {
        if (!failing.isEmpty())
            checkFailed(failing);
        // The notice names what to put right, as the fields' labels say it.
        if (!refusedNotice_.isEmpty()) {
            std::stable_sort(refusedNames_.begin(), refusedNames_.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            QStringList names;
            for (const auto &[at, name] : std::as_const(refusedNames_))
                if (!names.contains(name))
                    names.append(name);
            showNotice(this,
                       names.isEmpty() ? refusedNotice_
                                       : tr("Not saved - please check: %1").arg(names.join(QStringLiteral(", "))),
                       NoticeKind::failure);
        }
        co_return;
    }
    const LifeGuard alive = guardedBy(this);
    saving_ = true;
    saveButton_->setEnabled(false);
    try {
        const QString id = co_await save();
        if (!alive)
            co_return;
        Navigator::finish(this, id);
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        saving_ = false;
        saveButton_->setEnabled(true);
        showSaveFailed(this, e);
    }
}

} // namespace peld
