#include "ui/vehicles/service_history_section.h"

#include "core/bidi_text.h"
#include "core/bound_task.h"
#include "core/errors.h"
#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/format/money_format.h"
#include "frame/preferences/app_preferences.h"
#include "store/vehicle_repository.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/vehicles/detail_section.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace peld {

ServiceHistorySection::ServiceHistorySection(const ShellServices &services, const QString &vehicleId, QWidget *parent)
    : DetailSection(services, parent), vehicleId_(vehicleId),
      empty_(paragraph(tr("No service records yet."), "secondary"))
{
    setObjectName(QStringLiteral("serviceHistory"));
    auto *column = new QVBoxLayout(this);
    packTight(column);
    // Apart from the fuel records above it, as the sections are from each other.
    addDivider(column);
    // The gaps around the heading are the column's: margins set on a label straight inside
    // this section are lost when the style sheet polishes it again as the page takes the
    // section in.
    QLabel *heading = plainLabel(tr("Service history"));
    setRole(heading, "heading");
    column->addSpacing(Spacing::s);
    column->addWidget(heading);
    column->addSpacing(Spacing::s);
    // The body: "No service records yet." or the rows.
    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    packTight(bodyColumn);
    empty_->setObjectName(QStringLiteral("noServiceRecords"));
    setMargins(empty_, Spacing::none, Spacing::xs);
    bodyColumn->addWidget(empty_);
    // A screen reader reads both lines of a row.
    const auto spoken = [this](const ServiceRecord &record) { return spokenText(lookOf(record)); };
    model_ = new RecordListModel<ServiceRecord>(services_.repository().watchServiceRecords(this, vehicleId_), spoken,
                                                this);
    rows_ = new RecordRowsView(model_, [this](int row) { return lookOf(model_->at(row)); }, RecordRowsView::End::remove,
                               body);
    rows_->setObjectName(QStringLiteral("serviceRows"));
    rows_->setAccessibleName(tr("Service history"));
    bodyColumn->addWidget(rows_);
    column->addWidget(body);
    connect(rows_, &RecordRowsView::deleteRequested, this, [this](int row) { deleteRecord(model_->at(row).id); });
    const auto showEmpty = [this] { empty_->setVisible(model_->rowCount() == 0); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, showEmpty);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, showEmpty);
    // The rows show distances and money in the owner's unit and currency.
    connect(&services_.preferences().distance, &PreferenceObject::changed, rows_, &RecordRowsView::remakeAll);
    connect(&services_.preferences().currency, &PreferenceObject::changed, rows_, &RecordRowsView::remakeAll);
}

RowLook ServiceHistorySection::lookOf(const ServiceRecord &record) const
{
    const DistanceUnit unit = services_.preferences().distance.unit();
    QString first = formatDate(record.date);
    if (record.garage && !record.garage->trimmed().isEmpty())
        first += QStringLiteral(" • ") + isolatedLine(*record.garage);
    QStringList second;
    if (record.mileage)
        second << formatDistanceShort(*record.mileage, unit);
    if (record.costPence)
        second << formatMoney(services_.preferences().currency, *record.costPence);
    if (record.notes && !record.notes->trimmed().isEmpty())
        second << isolatedLine(*record.notes);
    return {QString(), first, second.join(QStringLiteral(" • "))};
}

QList<QStringList> ServiceHistorySection::lines() const
{
    QList<QStringList> lines;
    for (const RowLook &look : rows_->looks())
        lines.append({look.title, look.subtitle});
    return lines;
}

QCoro::Task<void> ServiceHistorySection::addRecord()
{
    return addAndLand(ServiceRecordDialog::ask(services_, this), rows_,
                      [repository = &services_.repository(), vehicleId = vehicleId_](const ServiceRecordDraft &draft) {
                          return repository->addServiceRecord(vehicleId, draft);
                      });
}

QCoro::Task<void> ServiceHistorySection::deleteRecord(QString recordId)
{
    co_await removeAndLand(tr("Delete this service record?"), rows_, landingWhenEmpty_, recordId, tr("Service record deleted."),
                           [repository = &services_.repository(), recordId] {
                               return repository->deleteServiceRecord(recordId);
                           });
}

} // namespace peld
