#include "ui/vehicles/detail_section.h"

#include "ui/common/icons.h"
#include "ui/common/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

QVBoxLayout *sectionFrame(QWidget *section, const QString &heading, QPushButton *action)
{
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 4, 0, 4);
    auto *title = new QLabel(heading);
    title->setTextFormat(Qt::PlainText);
    setRole(title, "heading");
    top->addWidget(title, 1);
    if (action)
        top->addWidget(action);
    outer->addLayout(top);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body);
    auto *line = new QFrame;
    setRole(line, "divider");
    line->setFixedHeight(1);
    outer->addSpacing(12);
    outer->addWidget(line);
    outer->addSpacing(8);
    return body;
}

QPushButton *sectionButton(const QString &text, const QString &iconName)
{
    auto *button = new QPushButton(text);
    setVariant(button, "text");
    button->setAutoDefault(false);
    followTheme(button, [button, iconName] {
        button->setIcon(materialIcon(iconName, Theme::current().primary, 20));
    });
    return button;
}

} // namespace peld
