#pragma once

#include "store/service_record.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/detail_section.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace peld {

template <typename R>
class RecordListModel;
class RecordRowsView;
struct RowLook;

// The service history of one vehicle on its detail screen, live: a divider, the heading,
// then "No service records yet." or one row per record (date and garage; mileage, cost
// and notes) with a delete button each. Distances and money follow the owner's unit and
// currency. Adding goes through ServiceRecordDialog; what is added or deleted comes back
// through the live list.
class ServiceHistorySection final : public DetailSection {
    Q_OBJECT

public:
    ServiceHistorySection(const ShellServices &services, const QString &vehicleId, QWidget *parent = nullptr);

    // One row per record, each with its delete button.
    RecordRowsView *rows() const { return rows_; }
    // The two lines of each record, in order.
    QList<QStringList> lines() const;

    // Asks for a record and adds it; the keyboard goes to its row once the list shows it.
    QCoro::Task<void> addRecord();
    // What a row's delete button does: asks, then deletes.
    QCoro::Task<void> deleteRecord(QString recordId);
    // Where the keyboard lands once the last record is deleted (the page's add button).
    void setLandingWhenEmpty(QWidget *control) { landingWhenEmpty_ = control; }

private:
    RowLook lookOf(const ServiceRecord &record) const;

    QString vehicleId_;
    QLabel *empty_;
    RecordListModel<ServiceRecord> *model_ = nullptr;
    RecordRowsView *rows_ = nullptr;
    QPointer<QWidget> landingWhenEmpty_;
};

} // namespace peld
