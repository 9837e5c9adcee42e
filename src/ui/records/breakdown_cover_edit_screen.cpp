#include "ui/records/breakdown_cover_edit_screen.h"

#include "core/clock.h"
#include "frame/phone_input_filter.h"
#include "store/vehicle_repository.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/date_field.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/flow_layout.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {

const QString separator = QStringLiteral(", ");
// The service type a chip stands for (its text has the "&"s doubled).
constexpr const char *serviceTypeProperty = "peldServiceType";

ErrorLine *flagLine(const char *name)
{
    auto *line = new ErrorLine;
    line->setObjectName(QLatin1String(name));
    line->setStyleSheet(QStringLiteral("font-size: 12px;"));
    return line;
}

} // namespace

QStringList BreakdownCoverEditScreen::serviceTypes()
{
    return {tr("Roadside breakdown"), tr("Home start"),     tr("Onward travel"),
            tr("National recovery"),  tr("European cover"), tr("Other")};
}

QString BreakdownCoverEditScreen::joinTypes(const QStringList &chosen, const QStringList &kept)
{
    QStringList ordered;
    for (const QString &type : serviceTypes()) {
        if (chosen.contains(type))
            ordered.append(type);
    }
    for (const QString &type : kept) {
        if (chosen.contains(type) && !ordered.contains(type))
            ordered.append(type);
    }
    return ordered.join(separator);
}

QStringList BreakdownCoverEditScreen::splitTypes(const QString &stored)
{
    return stored.split(separator, Qt::SkipEmptyParts);
}

BreakdownCoverEditScreen::BreakdownCoverEditScreen(const ShellServices &services, std::optional<BreakdownCover> cover,
                                                   QWidget *parent)
    : RecordFormScreen(cover ? tr("Edit breakdown cover") : tr("Add breakdown cover"), tr("Save"), parent),
      repository_(&services.repository()), id_(cover ? std::optional<QString>(cover->id) : std::nullopt),
      renewalDay_(cover && cover->renewalDate.isValid() ? std::optional<QDate>(cover->renewalDate.toUTC().date())
                                                        : std::nullopt),
      provider_(lineEditor(cover ? cover->provider : QString())),
      member_(lineEditor(cover ? cover->membershipNumber : QString())),
      phone_(lineEditor(cover ? cover->emergencyPhone : QString())), typesLine_(flagLine("typesProblem")),
      dateLine_(flagLine("renewalProblem"))
{
    setObjectName(QStringLiteral("breakdownCoverEditScreen"));
    setRefusedNotice(tr("Not saved - please complete all the fields."));
    capitaliseAsTyped(provider_, Capitals::words);
    capitaliseAsTyped(member_, Capitals::all);
    phone_->setValidator(new PhoneInputFilter(phone_));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    FormField *provider = addField(new FormField(tr("Service provider"), provider_, FormField::required));
    provider->setCheck([this] { return requiredText(provider_->text()); });
    provider->setHint(tr("e.g. AA, RAC, Green Flag"));
    addField(new FormField(tr("Membership number"), member_, FormField::required))->setCheck([this] {
        return requiredText(member_->text());
    });

    const QStringList stored = cover ? splitTypes(cover->serviceTypes) : QStringList();
    auto *typesBox = new QWidget;
    auto *typesLayout = new QVBoxLayout(typesBox);
    noMargins(typesLayout);
    typesLayout->setSpacing(Spacing::gap::normal);
    QLabel *heading = paragraph(tr("Service type * (choose all that apply)"));
    typesLayout->addWidget(heading);
    auto *chipRow = new FlowLayout(Spacing::gap::normal);
    typesLayout->addLayout(chipRow);
    for (const QString &type : serviceTypes())
        chipRow->addWidget(addChip(type, stored.contains(type), false));
    for (const QString &type : stored) {
        if (serviceTypes().contains(type) || kept_.contains(type))
            continue;
        kept_.append(type);
        chipRow->addWidget(addChip(type, true, true));
    }
    typesLayout->addWidget(typesLine_);
    addWidget(typesBox);

    renewal_ = new DateField(tr("Renewal date *"), renewalDay_, {}, services.clock());
    connect(renewal_, &DateField::changed, this, [this](std::optional<QDate> day) {
        renewalDay_ = day;
        renewal_->setValue(day);
        dateLine_->clearError();
    });
    addWidget(stackedColumn({renewal_, dateLine_}, Spacing::gap::compact));

    addField(new FormField(tr("Breakdown emergency contact number"), phone_, FormField::required))
        ->setCheck([this] { return phoneProblem(phone_->text(), tr("Required")); });
    finishForm(cover ? nullptr : provider_);
}

QPushButton *BreakdownCoverEditScreen::addChip(const QString &type, bool chosen, bool kept)
{
    auto *chip = new QPushButton;
    chip->setObjectName(QStringLiteral("serviceTypeChip"));
    // A kept type is record text ("Keys & locks"): shown as it is, never a shortcut.
    setPlainButtonText(chip, type);
    chip->setProperty(serviceTypeProperty, type);
    chip->setCheckable(true);
    chip->setChecked(chosen);
    chip->setAutoDefault(false);
    if (kept)
        chip->setToolTip(tr("Kept from this record: not one of the usual types"));
    auto look = [chip] { setVariant(chip, chip->isChecked() ? "tonal" : "outlined"); };
    look();
    connect(chip, &QPushButton::toggled, this, [this, look] {
        look();
        typesLine_->clearError();
    });
    chips_.append(chip);
    return chip;
}

QStringList BreakdownCoverEditScreen::chosenTypes() const
{
    QStringList chosen;
    for (const QPushButton *chip : chips_) {
        if (chip->isChecked())
            chosen.append(chip->property(serviceTypeProperty).toString());
    }
    return chosen;
}

QString BreakdownCoverEditScreen::typesProblemShown() const
{
    return typesLine_->error();
}

QString BreakdownCoverEditScreen::dateProblemShown() const
{
    return dateLine_->error();
}

bool BreakdownCoverEditScreen::checkMore()
{
    const bool typesChosen = !chosenTypes().isEmpty();
    typesLine_->clearError();
    if (!typesChosen && !chips_.isEmpty())
        refuseAt(chips_.constFirst(), typesLine_, tr("Choose at least one"), tr("Service type"));
    dateLine_->clearError();
    if (!renewalDay_)
        refuseAt(renewal_, dateLine_, tr("Required"), tr("Renewal date"));
    return typesChosen && renewalDay_;
}

BreakdownDraft BreakdownCoverEditScreen::draft() const
{
    BreakdownDraft d;
    d.provider = provider_->text().trimmed();
    d.membershipNumber = member_->text().trimmed();
    d.serviceTypes = joinTypes(chosenTypes(), kept_);
    d.renewalDate = renewalDay_ ? utcMidnight(*renewalDay_) : QDateTime();
    d.emergencyPhone = phone_->text().trimmed();
    return d;
}

QFuture<QString> BreakdownCoverEditScreen::save()
{
    // The new cover's id: the list lands on its card.
    return repository_->saveBreakdownCover(draft(), id_);
}

} // namespace peld
