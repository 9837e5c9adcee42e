#include "ui/vehicles/make_field.h"

#include "core/bound_task.h"
#include "records/vehicle_make_service.h"
#include "ui/common/icons.h"
#include "ui/common/theme.h"
#include "ui/kit/form_field.h"
#include "ui/records/make_picker_dialog.h"

#include <QAction>
#include <QCoroFuture>
#include <QLineEdit>

#include <algorithm>

namespace peld {

MakeField::MakeField(const ShellServices &services, QWidget *screen, const QString &make)
    : services_(services), screen_(screen), edit_(lineEditor(make))
{
    edit_->setObjectName(QStringLiteral("make"));
    // An Arabic or Hebrew make stays at the start of the field, where its label points.
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    edit_->setPlaceholderText(QObject::tr("Choose a make"));
    openOnTap(edit_, Opens::list, [this] { pick(); });
    QAction *openPicker = edit_->addAction(materialIcon(QStringLiteral("arrow_drop_down"), Theme::current().onSurface),
                                           QLineEdit::TrailingPosition);
    openPicker->setText(QObject::tr("Choose a make"));
    openPicker->setToolTip(QObject::tr("Choose a make"));
    QObject::connect(openPicker, &QAction::triggered, edit_, [this] { pick(); });
    field_ = new FormField(QObject::tr("Make"), edit_, FormField::required);
    field_->setCheck([edit = edit_] { return requiredText(edit->text()); });
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { refreshHint(); });
}

void MakeField::offerFor(const std::optional<QString> &type)
{
    makes_ = services_.vehicleMakeService().makesFor(type);
    refreshHint();
}

void MakeField::refreshHint()
{
    const QString make = edit_->text().trimmed();
    const bool listed = make.isEmpty() || std::any_of(makes_.begin(), makes_.end(), [&make](const QString &m) {
                            return m.compare(make, Qt::CaseInsensitive) == 0;
                        });
    field_->setHint(listed ? QString()
                           : QObject::tr("Not in the list for this type. It is kept as it is. To add it to the list, "
                                         "use Settings > Vehicle manufacturers."));
}

QCoro::Task<void> MakeField::pick()
{
    const LifeGuard alive = guardedBy(screen_);
    const std::optional<QString> picked = co_await showMakePicker(screen_, edit_->text(), makes_);
    if (!alive)
        co_return;
    if (picked)
        edit_->setText(*picked);
    edit_->setFocus(Qt::OtherFocusReason);
}

} // namespace peld
