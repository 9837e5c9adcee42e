#pragma once

#include "store/garage.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_list_screen.h"

namespace peld {

// The owner's garages and workshops as cards; opened from the More screen.
class GarageScreen final : public RecordListScreen {
    Q_OBJECT

public:
    explicit GarageScreen(const ShellServices &services, QWidget *parent = nullptr);

    RecordListModel<Garage> *model() const { return model_; }

    void addRecord() override;
    void openRecord(int row) override;
    void deleteRecord(int row) override;

private:
    RecordCard *makeCard(const Garage &garage);

    ShellServices services_;
    RecordListModel<Garage> *model_;
};

} // namespace peld
