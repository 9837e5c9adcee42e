#pragma once

#include "store/breakdown_cover.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_list_screen.h"

namespace peld {

// The owner's breakdown cover memberships as cards, soonest renewal first, the renewal
// coloured as it falls due; opened from the More screen.
class BreakdownCoverScreen final : public RecordListScreen {
    Q_OBJECT

public:
    BreakdownCoverScreen(const ShellServices &services, LockAction onLock, QWidget *parent = nullptr);

    RecordListModel<BreakdownCover> *model() const { return model_; }

    void addRecord() override;
    void openRecord(int row) override;
    void deleteRecord(int row) override;

    // "Renewal: 5 Mar 2026 (due in 3 days)".
    static QString renewalText(const QDateTime &renewal, QDate today);

private:
    RecordCard *makeCard(const BreakdownCover &cover);

    ShellServices services_;
    LockAction onLock_;
    RecordListModel<BreakdownCover> *model_;
};

} // namespace peld
