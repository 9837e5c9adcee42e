#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"

#include "ui/accessibility/accessible_control.h"
#include "ui/common/record_text.h"
#include "ui/common/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace peld {

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    keepAlignment(label);
    return label;
}

QLabel *paragraph(const QString &text, const char *role)
{
    QLabel *label = plainLabel(text);
    label->setWordWrap(true);
    if (role)
        setRole(label, role);
    return label;
}

namespace {

class ControlNote final : public QLabel, public AccessibleControl {
public:
    explicit ControlNote(const QString &text)
    {
        // Before the text: a screen reader asked about the label now would keep its first form.
        exposeAccessibleControl();
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setAccessibleName(text);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Paragraph; }
    bool acceptsAccessiblePress() const override { return false; }
};

} // namespace

QLabel *controlNote(const QString &text, QWidget *control, const char *role)
{
    auto *note = new ControlNote(text);
    if (role)
        setRole(note, role);
    if (control)
        control->setAccessibleDescription(text);
    return note;
}

QLabel *selectableParagraph(const QString &text, const char *role)
{
    QLabel *label = paragraph(text, role);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QString errorLine(const QString &sentence) { return QObject::tr("Error: %1").arg(sentence); }

QWidget *stackedColumn(std::initializer_list<QWidget *> parts, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    noMargins(layout);
    layout->setSpacing(spacing);
    for (QWidget *part : parts)
        layout->addWidget(part);
    return box;
}

} // namespace peld
