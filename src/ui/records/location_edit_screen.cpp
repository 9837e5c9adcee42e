#include "ui/records/location_edit_screen.h"

#include "core/bound_task.h"
#include "frame/format/form_text.h"
#include "frame/format/location_format.h"
#include "records/location_type_service.h"
#include "store/vehicle_repository.h"
#include "ui/common/choice_box.h"
#include "ui/common/capitals_as_typed.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/flow_layout.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_list_model.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {
constexpr int chipTextWidth = 280;
} // namespace

QStringList LocationEditScreen::builtInTypes()
{
    return {tr("Roadside"), tr("Driveway"), tr("Garage"), tr("Car park"), tr("Storage depot"), tr("Lockup")};
}

LocationEditScreen::LocationEditScreen(const ShellServices &services, std::optional<StorageLocation> location,
                                       QWidget *parent)
    : RecordFormScreen(location ? tr("Edit location") : tr("Add location"),
                       location ? tr("Save changes") : tr("Add location"), parent),
      repository_(&services.repository()), id_(location ? std::optional<QString>(location->id) : std::nullopt),
      name_(lineEditor(location ? location->name : QString())), type_(new ChoiceBox),
      postcode_(lineEditor(location ? location->postcode.value_or(QString()) : QString())),
      road_(lineEditor(location ? location->roadName.value_or(QString()) : QString())), chipBox_(new QFrame),
      chipRow_(new FlowLayout(Spacing::gap::normal)),
      notes_(linesEditor(4, location ? location->notes.value_or(QString()) : QString()))
{
    setObjectName(QStringLiteral("locationEditScreen"));

    // The built-ins, the owner's own, then the stored type when it has left the list.
    QStringList types = builtInTypes();
    types += services.locationTypeService().custom();
    if (location && !location->locationType.isEmpty() && !types.contains(location->locationType))
        types.append(location->locationType);
    type_->addItems(types);
    type_->setPlaceholderText(tr("Choose a type"));
    type_->setCurrentIndex(location ? int(types.indexOf(location->locationType)) : -1);
    type_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    type_->setFocusPolicy(Qt::StrongFocus);
    capitaliseAsTyped(name_, Capitals::words);
    capitaliseAsTyped(postcode_, Capitals::all);
    postcode_->setInputMethodHints(postcode_->inputMethodHints() | Qt::ImhNoPredictiveText);
    capitaliseAsTyped(road_, Capitals::words);
    capitaliseAsTyped(notes_, Capitals::sentences);

    FormField *name = addField(new FormField(tr("Name"), name_, FormField::required));
    name->setCheck([this] { return requiredText(name_->text()); });
    name->setHint(tr("e.g. Home driveway, Workshop, Long-stay car park"));
    addField(new FormField(tr("Type"), type_, FormField::required))->setCheck([this]() -> std::optional<QString> {
        if (type_->currentIndex() < 0)
            return tr("Required");
        return std::nullopt;
    });
    addField(new FormField(tr("Postcode"), postcode_));
    addField(new FormField(tr("Road / site name"), road_));

    auto *chipLayout = new QVBoxLayout(chipBox_);
    noMargins(chipLayout);
    chipLayout->setSpacing(Spacing::gap::lines);
    chipHeading_ = paragraph(tr("Used with this postcode:"), "secondary");
    chipLayout->addWidget(chipHeading_);
    // A group named by its heading: a screen reader says the heading once as the keyboard
    // enters the chips, not again with each chip.
    chipBox_->setAccessibleName(chipHeading_->text());
    chipLayout->addLayout(chipRow_);
    chipBox_->hide();
    addWidget(chipBox_);

    addField(new FormField(tr("Notes"), notes_))->setHint(tr("e.g. gate code, space number, who to contact"));
    finishForm(location ? nullptr : name_);

    connect(postcode_, &QLineEdit::textChanged, this, &LocationEditScreen::refreshChips);
    loadLocations();
}

QCoro::Task<void> LocationEditScreen::loadLocations()
{
    const LifeGuard alive = guardedBy(this);
    try {
        std::vector<StorageLocation> all = co_await firstDelivery(repository_->watchLocations(this));
        if (!alive)
            co_return;
        others_ = std::move(all);
        loaded_ = true;
        refreshChips();
    } catch (const std::exception &) {
        // Without the other locations there are simply no chips to offer.
    }
}

void LocationEditScreen::refreshChips()
{
    const QList<StorageLocation> all(others_.begin(), others_.end());
    const QStringList names = roadNamesForPostcode(all, postcode_->text(), id_);
    if (names == chipNames_)
        return;
    chipNames_ = names;
    chipRow_->clear();
    QWidget *previous = road_;
    for (const QString &name : names) {
        auto *chip = new QPushButton;
        chip->setObjectName(QStringLiteral("roadChip"));
        setVariant(chip, "tonal");
        // A long road name ends in "..." on its chip, whole in the tooltip.
        const QString shown = chip->fontMetrics().elidedText(oneLine(name), Qt::ElideRight, chipTextWidth);
        chip->setText(mnemonicSafe(shown));
        if (shown != name)
            setPlainToolTip(chip, name);
        chip->setAccessibleName(tr("Use %1 as the road").arg(isolated(name)));
        connect(chip, &QPushButton::clicked, this, [this, name] {
            road_->setText(name);
            road_->setFocus();
        });
        chipRow_->addWidget(chip);
        // Made after the form, the chips would come last in the Tab order: they come where
        // they stand, after the road and before the notes.
        setTabOrder(previous, chip);
        previous = chip;
    }
    chipBox_->setVisible(!names.isEmpty());
}

QStringList LocationEditScreen::chips() const { return chipNames_; }

QList<QPushButton *> LocationEditScreen::chipButtons() const
{
    return chipBox_->findChildren<QPushButton *>(QStringLiteral("roadChip"));
}

LocationDraft LocationEditScreen::draft() const
{
    LocationDraft d;
    d.name = name_->text().trimmed();
    d.locationType = type_->currentText();
    d.postcode = tidyPostcode(postcode_->text());
    d.roadName = emptyToNull(road_->text());
    d.notes = emptyToNull(notes_->toPlainText());
    return d;
}

QFuture<QString> LocationEditScreen::save() { return repository_->saveLocation(draft(), id_); }

} // namespace peld
