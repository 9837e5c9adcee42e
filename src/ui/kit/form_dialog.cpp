#include "ui/kit/form_dialog.h"

#include "ui/common/scroll_page.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/save_keys.h"

#include "ui/common/date_field.h"
#include "ui/common/theme.h"
#include "ui/common/spacing.h"

#include <algorithm>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

DateField *recordDateField(QDate *day, const Clock &clock)
{
    auto *field = new DateField(QObject::tr("Date"), *day, {}, clock);
    QObject::connect(field, &DateField::changed, field, [field, day](std::optional<QDate> picked) {
        if (picked)
            *day = *picked;
        field->setValue(*day);
    });
    return field;
}

void layOutFormDialog(QDialog *dialog, QWidget *title, QWidget *content, int contentWidth, QPushButton *save)
{
    content->setFixedWidth(contentWidth);
    // The fields sit on the dialog's own background.
    QScrollArea *scroll = scrollPage(content, {.onDialogBackground = true});
    scroll->setMinimumWidth(contentWidth + 16);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel, "text");
    cancel->setAutoDefault(false);
    setVariant(save, "filled");
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    saveOnKeys(dialog, save);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(Spacing::padding::formDialog);
    layout->setSpacing(Spacing::gap::section);
    setRole(title, "heading");
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // Enter in a field saves (only once the button is inside the dialog).
    save->setDefault(true);
}

void sizeFormDialog(QDialog *dialog, int contentWidth, int preferredHeight)
{
    const QWidget *over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const int room = over ? over->height() - 32 : preferredHeight;
    // No empty band under the last field: the fields' own height, with the title and buttons.
    int needed = preferredHeight;
    if (const auto *scroll = dialog->findChild<QScrollArea *>(); scroll && scroll->widget() && dialog->layout())
        needed = dialog->layout()->sizeHint().height() - scroll->sizeHint().height() +
                 scroll->widget()->sizeHint().height();
    dialog->resize(contentWidth + 64, qMax(240, std::min({needed, preferredHeight, room})));
}

} // namespace peld
