#include "ui/accessibility/error_line.h"

#include "ui/accessibility/announce.h"

#include <QEvent>
#include <QLineEdit>

namespace peld {

namespace {
// The description a field had before an error was added to it.
constexpr const char *ownDescriptionProperty = "peldDescriptionBeforeErrorLine";
} // namespace

ErrorLine::ErrorLine(QWidget *field, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("errorLine"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // In the error colour: the theme's style sheet draws the role "error" so (as setRole
    // marks it; the line is not polished yet, so the mark needs no repolish).
    setProperty("role", QStringLiteral("error"));
    QLabel::hide();
    setField(field);
}

ErrorLine::~ErrorLine() { undescribeField(); }

void ErrorLine::setField(QWidget *field)
{
    if (field == field_)
        return;
    undescribeField();
    if (field_)
        field_->removeEventFilter(this);
    field_ = field;
    if (field_) {
        field_->installEventFilter(this);
    }
    describeField();
}

void ErrorLine::say(const QString &text)
{
    holdBack_ = false;
    showText(text);
    if (!text.isEmpty())
        announce(this);
}

void ErrorLine::sayAtField(const QString &text)
{
    const bool moves = field_ && field_->isVisible() && field_->isEnabled() && !field_->hasFocus();
    if (auto *line = qobject_cast<QLineEdit *>(field_.data()))
        line->selectAll();
    // The keyboard first, so the error is heard after the field, not cut off by it; and
    // read with the field only once the keyboard has left it, not twice now: an error of
    // an earlier try leaves the field's description before the keyboard comes.
    if (moves) {
        holdBack_ = true;
        describeField();
        field_->setFocus(Qt::OtherFocusReason);
    }
    holdBack_ = moves && field_->hasFocus();
    showText(text);
    if (!text.isEmpty())
        announce(this);
}

void ErrorLine::describe(const QString &text)
{
    holdBack_ = false;
    showText(text);
}

void ErrorLine::withdrawWhenEdited(QWidget *about, const QList<QLineEdit *> &fields)
{
    const QPointer<QWidget> concerned(about);
    for (QLineEdit *field : fields) {
        connect(field, &QLineEdit::textEdited, this, [this, concerned] {
            if (concerned && field_ == concerned && !error().isEmpty())
                clearError();
        });
    }
}

void ErrorLine::setKeepsPlace(bool keeps)
{
    keepsPlace_ = keeps;
    setMinimumHeight(keeps ? fontMetrics().lineSpacing() : 0);
    applyVisibility();
}

void ErrorLine::showText(const QString &text)
{
    // The line reads out its own text; what it is about goes in its description.
    if (field_ && !field_->accessibleName().isEmpty())
        setAccessibleDescription(tr("%1: problem").arg(field_->accessibleName()));
    setText(text);
    applyVisibility();
    describeField();
}

void ErrorLine::applyVisibility()
{
    // Shown only inside its screen: a line without a parent yet would be a window.
    if (!keepsPlace_ && text().isEmpty())
        hide();
    else if (parentWidget())
        show();
}

bool ErrorLine::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        applyVisibility();
    return QLabel::event(event);
}

bool ErrorLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_ && event->type() == QEvent::FocusOut && holdBack_) {
        holdBack_ = false;
        describeField();
    }
    return QLabel::eventFilter(watched, event);
}

void ErrorLine::describeField()
{
    if (!field_)
        return;
    const QString wanted = holdBack_ ? QString() : text();
    if (wanted == described_)
        return;
    const QVariant before = field_->property(ownDescriptionProperty);
    const QString own = before.isValid() ? before.toString() : field_->accessibleDescription();
    if (!before.isValid())
        field_->setProperty(ownDescriptionProperty, own);
    QStringList parts{own, wanted};
    parts.removeAll(QString());
    field_->setAccessibleDescription(parts.join(QStringLiteral(". ")));
    if (wanted.isEmpty())
        field_->setProperty(ownDescriptionProperty, QVariant());
    described_ = wanted;
}

void ErrorLine::undescribeField()
{
    if (!field_ || described_.isEmpty())
        return;
    const QVariant before = field_->property(ownDescriptionProperty);
    if (before.isValid())
        field_->setAccessibleDescription(before.toString());
    field_->setProperty(ownDescriptionProperty, QVariant());
    described_.clear();
}

} // namespace peld
