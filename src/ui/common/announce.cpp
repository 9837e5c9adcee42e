#include "ui/common/announce.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>

namespace peld {

namespace {
// The description a field had before an error was added to it.
constexpr const char *ownDescriptionProperty = "peldDescriptionBeforeError";
constexpr const char *announcedProperty = "peldAnnouncements";
} // namespace

void announce(QWidget *widget)
{
    if (!widget)
        return;
    widget->setProperty(announcedProperty, announcementsOf(widget) + 1);
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

int announcementsOf(const QWidget *widget) { return widget ? widget->property(announcedProperty).toInt() : 0; }

void showFieldError(QWidget *field, QLabel *line, const QString &text)
{
    describeFieldError(field, line, text);
    if (!text.isEmpty())
        announce(line ? static_cast<QWidget *>(line) : field);
}

void describeFieldError(QWidget *field, QLabel *line, const QString &text)
{
    if (field) {
        const QVariant before = field->property(ownDescriptionProperty);
        const QString own = before.isValid() ? before.toString() : field->accessibleDescription();
        if (!before.isValid())
            field->setProperty(ownDescriptionProperty, own);
        QStringList parts{own, text};
        parts.removeAll(QString());
        field->setAccessibleDescription(parts.join(QStringLiteral(". ")));
        if (text.isEmpty())
            field->setProperty(ownDescriptionProperty, QVariant());
    }
    if (line)
        line->setText(text);
}

} // namespace peld
