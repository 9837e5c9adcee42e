#pragma once

#include "store/breakdown_cover.h"
#include "store/record_drafts.h"
#include "ui/services/shell_services.h"
#include "ui/kit/record_form_screen.h"

#include <QDate>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace peld {

class DateField;

// Adds a breakdown cover membership (none given) or changes one; closes after a save.
// Service types the form does not offer (from older records or another device) show as
// chips of their own after the six and are kept unless the owner deselects them.
class BreakdownCoverEditScreen final : public RecordFormScreen {
    Q_OBJECT

public:
    BreakdownCoverEditScreen(const ShellServices &services, std::optional<BreakdownCover> cover,
                             QWidget *parent = nullptr);

    // The six service types, in the order they are offered and stored.
    static QStringList serviceTypes();
    // The chosen types as stored: the six in their order, then kept ones as they were.
    static QString joinTypes(const QStringList &chosen, const QStringList &kept);
    // A stored text read back: split at ", ", empty pieces dropped.
    static QStringList splitTypes(const QString &stored);

    QLineEdit *providerEdit() const { return provider_; }
    QLineEdit *memberEdit() const { return member_; }
    QLineEdit *phoneEdit() const { return phone_; }
    DateField *renewalField() const { return renewal_; }
    // Every chip: the six, then the kept ones.
    QList<QPushButton *> chips() const { return chips_; }
    // The lines under the chips and under the date (empty when hidden).
    QString typesProblemShown() const;
    QString dateProblemShown() const;

    BreakdownDraft draft() const;

protected:
    QFuture<QString> save() override;
    bool checkMore() override;

private:
    QPushButton *addChip(const QString &type, bool chosen, bool kept);
    QStringList chosenTypes() const;

    VehicleRepository *repository_;
    std::optional<QString> id_;
    std::optional<QDate> renewalDay_;
    QLineEdit *provider_;
    QLineEdit *member_;
    QLineEdit *phone_;
    DateField *renewal_;
    QList<QPushButton *> chips_;
    QStringList kept_;
    ErrorLine *typesLine_;
    ErrorLine *dateLine_;
};

} // namespace peld
