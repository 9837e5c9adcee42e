#pragma once

#include "store/insurance_policy_record.h"
#include "store/insurance_rules.h"
#include "store/vehicle.h"
#include "store/vehicle_repository.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_list_screen.h"

#include <vector>

class QLabel;

namespace peld {

class SettingSwitchBlock;

// One card of the insurance list: a policy with its vehicle and its status today.
struct InsuranceEntry {
    QString id;
    InsurancePolicyRecord policy;
    Vehicle vehicle;
    PolicyStatus status = PolicyStatus::current;

    friend bool operator==(const InsuranceEntry &, const InsuranceEntry &) = default;
};

// The owner's insurance policies of live vehicles as cards, by make and model, newest
// start first; opened from the More screen. The only-current switch is kept in the
// settings under "insurance.onlyCurrent".
class InsuranceScreen final : public RecordListScreen {
    Q_OBJECT

public:
    static constexpr const char *onlyCurrentKey = "insurance.onlyCurrent";

    InsuranceScreen(const ShellServices &services, LockAction onLock, QWidget *parent = nullptr);

    RecordListModel<InsuranceEntry> *model() const { return model_; }
    // The line above the cards (empty when none), and the switch row (hidden while there
    // is no policy of a live vehicle).
    QString message() const;
    SettingSwitchBlock *onlyCurrentSwitch() const { return switch_; }
    bool onlyCurrent() const { return onlyCurrent_; }
    void setOnlyCurrent(bool on);

    void addRecord() override;
    void openRecord(int row) override;
    void deleteRecord(int row) override;

    // The cards of `policies` whose vehicle is among `vehicles` (kept by `onlyCurrent`),
    // sorted by lower-cased make and model, then newest start.
    static std::vector<InsuranceEntry> entries(const std::vector<Vehicle> &vehicles,
                                               const std::vector<InsurancePolicyRecord> &policies, bool onlyCurrent,
                                               QDate today);

private:
    void refresh();
    RecordCard *makeCard(const InsuranceEntry &entry);

    ShellServices services_;
    LockAction onLock_;
    RecordListModel<InsuranceEntry> *model_;
    ListWatch<Vehicle> *vehicles_;
    ListWatch<InsurancePolicyRecord> *policies_;
    QString vehiclesError_;
    QString policiesError_;
    bool onlyCurrent_ = false;
    QLabel *message_;
    QWidget *footer_;
    SettingSwitchBlock *switch_;
};

} // namespace peld
