#include "ui/vehicles/insurance_renewal_field.h"

#include "core/bound_task.h"
#include "frame/format/date_format.h"
#include "store/vehicle_repository.h"
#include "ui/common/icons.h"
#include "ui/common/notice_host.h"
#include "ui/common/theme.h"
#include "ui/kit/form_field.h"
#include "ui/kit/record_list_model.h"

#include <QAction>
#include <QCoroFuture>
#include <QLineEdit>

namespace peld {

InsuranceRenewalField::InsuranceRenewalField(const ShellServices &services, QWidget *screen,
                                             std::optional<QString> vehicleId, std::optional<QDateTime> due)
    : services_(services), screen_(screen), vehicleId_(std::move(vehicleId)), due_(std::move(due)),
      edit_(lineEditor())
{
    edit_->setObjectName(QStringLiteral("insuranceRenewal"));
    openOnTap(edit_, Opens::screen, [this] { open(); });
    QAction *openPolicy = edit_->addAction(QIcon(), QLineEdit::TrailingPosition);
    followTheme(edit_, [openPolicy] {
        openPolicy->setIcon(materialIcon(QStringLiteral("chevron_right"), Theme::current().onSurfaceVariant));
    });
    openPolicy->setText(QObject::tr("Open the insurance policy"));
    openPolicy->setToolTip(openPolicy->text());
    QObject::connect(openPolicy, &QAction::triggered, edit_, [this] { open(); });
    field_ = new FormField(QObject::tr("Insurance renewal (policy end date)"), edit_);
    field_->setHint(vehicleId_ ? QObject::tr("Opens the insurance policy, or adds one")
                               : QObject::tr("Save the vehicle first, then add its insurance policy"));
    show();
}

void InsuranceRenewalField::show() { edit_->setText(due_ ? formatDate(*due_) : QObject::tr("Not set")); }

QCoro::Task<void> InsuranceRenewalField::open()
{
    if (!vehicleId_) {
        showNotice(screen_, QObject::tr("Save the vehicle first, then add its insurance policy."),
                   NoticeKind::failure);
        co_return;
    }
    const LifeGuard alive = guardedBy(screen_);
    try {
        co_await services_.openInsuranceForVehicle(screen_, *vehicleId_);
    } catch (const std::exception &) {
        // The insurance screens say what went wrong; the field keeps its date.
        co_return;
    }
    if (!alive)
        co_return;
    try {
        co_await refresh();
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> InsuranceRenewalField::refresh()
{
    if (!vehicleId_)
        co_return;
    const LifeGuard alive = guardedBy(screen_);
    const std::optional<Vehicle> stored =
        co_await firstDelivery(services_.repository().watchVehicle(screen_, *vehicleId_));
    if (!alive)
        co_return;
    due_ = stored ? stored->insuranceDue : std::nullopt;
    show();
}

} // namespace peld
