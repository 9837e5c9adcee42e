#pragma once

#include "store/storage_location.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_list_screen.h"

#include <QCoroTask>

namespace peld {

// Where the owner's vehicles are parked or stored, as cards; opened from the More screen.
class LocationScreen final : public RecordListScreen {
    Q_OBJECT

public:
    explicit LocationScreen(const ShellServices &services, QWidget *parent = nullptr);

    RecordListModel<StorageLocation> *model() const { return model_; }

    void addRecord() override;
    void openRecord(int row) override;
    void deleteRecord(int row) override;

    // "Delete Home?" and, for vehicles kept there, how many will be left with no location.
    static QString deleteQuestion(const QString &name, int vehicles);

private:
    RecordCard *makeCard(const StorageLocation &location);
    QCoro::Task<void> confirmAndDelete(StorageLocation location);

    ShellServices services_;
    RecordListModel<StorageLocation> *model_;
};

} // namespace peld
