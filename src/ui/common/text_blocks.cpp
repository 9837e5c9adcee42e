#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"

#include "ui/common/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace peld {

QLabel *paragraph(const QString &text, const char *role)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        setRole(label, role);
    return label;
}

QLabel *selectableParagraph(const QString &text, const char *role)
{
    QLabel *label = paragraph(text, role);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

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
