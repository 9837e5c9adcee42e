#include "ui/common/app_bar.h"

#include "ui/common/elided_label.h"
#include "ui/common/icons.h"
#include "ui/common/screen_stack.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent), title_(new ElidedLabel(title)), back_(new QToolButton), actions_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumHeight(56);

    back_->setIcon(materialIcon(QStringLiteral("arrow_back"), Theme::current().appBarForeground));
    back_->setToolTip(tr("Back"));
    back_->setAccessibleName(tr("Back"));
    back_->setAutoRaise(true);
    back_->hide();
    connect(back_, &QToolButton::clicked, this, [this] {
        if (ScreenStack *stack = ScreenStack::of(this))
            stack->goBack();
    });

    auto *layout = new QHBoxLayout(this);
    setMargins(layout, Spacing::s, Spacing::xs);
    layout->addWidget(back_);
    layout->addWidget(title_, 1);
    layout->addLayout(actions_);
}

void AppBar::setTitle(const QString &title) { title_->setText(title); }

QString AppBar::title() const { return title_->text(); }

QToolButton *AppBar::addActionButton(const QString &iconName, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setIcon(materialIcon(iconName, Theme::current().appBarForeground));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    actions_->addWidget(button);
    return button;
}

void AppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const ScreenStack *stack = ScreenStack::of(this);
    bool covering = false;
    if (stack) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (w->parentWidget() == stack) {
                covering = stack->indexOf(w) > 0;
                break;
            }
        }
    }
    back_->setVisible(covering);
}

QVBoxLayout *underAppBar(QWidget *screen, QWidget *appBar)
{
    auto *layout = new QVBoxLayout(screen);
    packTight(layout);
    layout->addWidget(appBar);
    return layout;
}

} // namespace peld
