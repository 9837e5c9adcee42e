#include "ui/vehicles/fuel_section.h"

#include "ui/vehicles/detail_section.h"

#include "core/bidi_text.h"
#include "core/bound_task.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "costs/fuel_statistics.h"
#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/preferences/app_preferences.h"
#include "store/vehicle_repository.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/notice_host.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/fuel_record_dialog.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {

QLabel *weighted(const QString &text, QFont::Weight weight)
{
    QLabel *label = plainLabel(text);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

FuelSection::FuelSection(const ShellServices &services, const QString &vehicleId, QWidget *parent)
    : DetailSection(services, parent), heading_(plainLabel(QString())),
      add_(sectionButton(QString(), QStringLiteral("add"))), showAll_(new QPushButton),
      empty_(paragraph(tr("No records yet."), "secondary")), cards_(new QWidget)
{
    setObjectName(QStringLiteral("fuelSection"));
    vehicle_.id = vehicleId;
    heading_->setObjectName(QStringLiteral("fuelHeading"));
    setRole(heading_, "heading");
    add_->setObjectName(QStringLiteral("addFuelRecord"));
    connect(add_, &QPushButton::clicked, this, &FuelSection::addRecord);
    showAll_->setObjectName(QStringLiteral("showAllFuelRecords"));
    showAll_->setAutoDefault(false);
    setVariant(showAll_, "text");
    showAll_->hide();
    connect(showAll_, &QPushButton::clicked, this, &FuelSection::toggleShowAll);

    auto *top = new QHBoxLayout;
    setMargins(top, Spacing::none, Spacing::s);
    top->setSpacing(Spacing::gap::items);
    top->addWidget(heading_, 1);
    top->addWidget(add_, 0, Qt::AlignVCenter);

    // The body: "No records yet." or the cards above the rows.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("fuelBody"));
    auto *column = new QVBoxLayout(body);
    packTight(column);
    empty_->setObjectName(QStringLiteral("noFuelRecords"));
    setMargins(empty_, Spacing::none, Spacing::xs);
    column->addWidget(empty_);
    cards_->setObjectName(QStringLiteral("fuelCards"));
    auto *cardColumn = new QVBoxLayout(cards_);
    packTight(cardColumn);
    column->addWidget(cards_);
    // A screen reader reads both lines of a row.
    model_ = new RecordListModel<Row>([this](const Row &row) { return spokenText(lookOf(row)); }, this);
    rows_ = new RecordRowsView(model_, [this](int row) { return lookOf(model_->at(row)); },
                               RecordRowsView::End::remove);
    rows_->setObjectName(QStringLiteral("fuelRows"));
    rows_->setRowMargin(Spacing::xs);
    rows_->setFollowedBy(showAll_);
    connect(rows_, &RecordRowsView::deleteRequested, this, [this](int row) { deleteRecord(model_->at(row).id); });
    column->addWidget(rows_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::none, Spacing::none, Spacing::none, Spacing::gap::normal);
    layout->setSpacing(Spacing::gap::none);
    layout->addLayout(top);
    layout->addWidget(body);
    layout->addWidget(showAll_, 0, Qt::AlignLeft);

    if (!vehicleId.isEmpty()) {
        watch_ = services_.repository().watchFuelRecords(this, vehicleId);
        connect(watch_, &WatchBase::updated, this, [this] { refresh(); });
    }
    // The figures follow the owner's unit and currency as soon as they change.
    connect(&services_.preferences().distance, &PreferenceObject::changed, this, [this] { refresh(true); });
    connect(&services_.preferences().currency, &PreferenceObject::changed, this, [this] { refresh(true); });
    refresh();
}

void FuelSection::toggleShowAll()
{
    showingAll_ = !showingAll_;
    refresh();
    // The page follows the press once it has laid the longer or shorter list out: the
    // button may have moved a long way.
    layOutPageNow(rows_);
    if (showingAll_ && model_->rowCount() > shortListRows) {
        // On to the first record the press brought, where the button was.
        rows_->setCurrentIndex(model_->index(int(shortListRows), 0));
        rows_->setFocus(Qt::TabFocusReason);
        return;
    }
    // Back to the section, the button under its last row.
    showInPage(this);
    showInPage(showAll_);
}

void FuelSection::setVehicle(const Vehicle &vehicle)
{
    const bool changed = vehicle.id != vehicle_.id || vehicle.engineType != vehicle_.engineType;
    vehicle_ = vehicle;
    if (changed)
        refresh(true);
}

const std::vector<FuelRecord> &FuelSection::records() const
{
    static const std::vector<FuelRecord> none;
    return watch_ && watch_->hasValue() ? watch_->value() : none;
}

void FuelSection::refresh(bool texts)
{
    const QList<FuelKind> kinds = kindsFor(vehicle_.engineType);
    const bool both = kinds.size() > 1;
    const bool charging = kinds == QList<FuelKind>{FuelKind::charge};
    heading_->setText(both ? tr("Fuel & charging") : charging ? tr("Charging") : tr("Fuel"));
    add_->setText(both ? tr("Add fuel / charge") : charging ? tr("Add charge") : tr("Add fill-up"));
    add_->setAccessibleName(add_->text());
    // The list is named as its section is headed: an electric car's is "Charging".
    rows_->setAccessibleName(heading_->text());

    const std::vector<FuelRecord> &all = records();
    const qsizetype total = qsizetype(all.size());
    showAll_->setVisible(total > shortListRows);
    showAll_->setText(showingAll_ ? tr("Show fewer") : tr("Show all %1").arg(total));
    empty_->setVisible(all.empty());
    cards_->setVisible(!all.empty());
    rows_->setVisible(!all.empty());

    // One summary per kind; records of any other kind go into none.
    const FuelSummary fuelSummary = summarise(all, FuelKind::fuel);
    const FuelSummary chargeSummary = summarise(all, FuelKind::charge);
    const bool twoCards = fuelSummary.count > 0 && chargeSummary.count > 0;
    QList<std::pair<FuelKind, Card>> cards;
    if (fuelSummary.count > 0)
        cards.append({FuelKind::fuel, cardFor(FuelKind::fuel, twoCards ? tr("Fuel") : QString(), fuelSummary)});
    if (chargeSummary.count > 0)
        cards.append({FuelKind::charge, cardFor(FuelKind::charge, twoCards ? tr("Charging") : QString(), chargeSummary)});
    showCards(cards);

    // Newest first: the delivered order reversed.
    const qsizetype shown = showingAll_ ? total : qMin<qsizetype>(total, shortListRows);
    std::vector<Row> rows;
    rows.reserve(size_t(shown));
    for (qsizetype i = 0; i < shown; ++i) {
        const FuelRecord &record = all[size_t(total - 1 - i)];
        const std::optional<FuelKind> kind = fuelKindOf(record.kind);
        const FuelSummary *summary = kind == FuelKind::fuel     ? &fuelSummary
                                     : kind == FuelKind::charge ? &chargeSummary
                                                                : nullptr;
        std::optional<double> efficiency;
        if (summary)
            if (const auto found = summary->efficiencyById.constFind(record.id); found != summary->efficiencyById.constEnd())
                efficiency = *found;
        rows.push_back({record.id, record, efficiency});
    }
    model_->deliver(std::move(rows));
    if (texts)
        rows_->remakeAll();
}

void FuelSection::showCards(const QList<std::pair<FuelKind, Card>> &cards)
{
    // Made again only when a figure in them changed.
    if (cards == shownCards_ && cards_->layout()->count() > 0)
        return;
    shownCards_ = cards;
    auto *column = static_cast<QVBoxLayout *>(cards_->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i > 0)
            column->addSpacing(Spacing::gap::normal);
        column->addWidget(makeCard(cards.at(i).first, cards.at(i).second));
    }
    column->addSpacing(Spacing::gap::normal);
}

FuelSection::Card FuelSection::cardFor(FuelKind kind, const QString &title, const FuelSummary &summary) const
{
    const QString unit = quantityUnit(kind, vehicle_.engineType);
    const DistanceUnit distance = services_.preferences().distance.unit();
    const Currency currency = services_.preferences().currency.currency();
    Card card{title, {}};
    const auto line = [&card](const QString &label, const QString &value) { card.lines.append({label, value}); };
    const bool charge = kind == FuelKind::charge;
    const bool one = summary.count == 1;
    line(tr("Total"), QStringLiteral("%1 %2 in %3 %4")
                          .arg(formatFixed(summary.totalQuantity, 1), unit, QString::number(summary.count),
                               charge ? (one ? tr("charge") : tr("charges")) : (one ? tr("fill-up") : tr("fill-ups"))));
    if (summary.totalCostPence > 0)
        line(tr("Spent"), formatMoneyIn(currency, summary.totalCostPence));
    // Prices per unit and per distance are in the currency's minor unit ("p", "c").
    if (summary.pricePerUnit)
        line(tr("Average price"), formatFixed(*summary.pricePerUnit, 1) + currency.minorUnit + QLatin1Char('/') + unit);
    line(tr("Efficiency"), summary.distancePerUnit
                               ? efficiencyText(kind, vehicle_.engineType, distance, *summary.distancePerUnit)
                               : tr("needs mileage and 2+ full records"));
    if (summary.costPerMile) {
        const bool km = distance == DistanceUnit::km;
        const double perDistance = km ? *summary.costPerMile / kilometresPerMile : *summary.costPerMile;
        line(km ? tr("Cost per km") : tr("Cost per mile"), formatFixed(perDistance, 1) + currency.minorUnit);
    }
    return card;
}

QWidget *FuelSection::makeCard(FuelKind kind, const Card &card)
{
    auto *frame = new QFrame;
    frame->setObjectName(kind == FuelKind::charge ? QStringLiteral("fuelCardCharge") : QStringLiteral("fuelCardFuel"));
    setRole(frame, "card");
    auto *lines = new QVBoxLayout(frame);
    setMargins(lines, Spacing::l, Spacing::m);
    lines->setSpacing(Spacing::gap::lines);
    if (!card.title.isEmpty()) {
        QLabel *label = weighted(card.title, QFont::Bold);
        label->setObjectName(QStringLiteral("cardTitle"));
        lines->addWidget(label);
    }
    for (const CardLine &line : card.lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Spacing::gap::items);
        QLabel *name = plainLabel(line.label);
        name->setObjectName(QStringLiteral("cardLabel"));
        QLabel *shown = weighted(line.value, QFont::DemiBold);
        shown->setObjectName(QStringLiteral("cardValue"));
        shown->setAccessibleDescription(line.label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(shown, 1);
        lines->addLayout(row);
    }
    return frame;
}

RowLook FuelSection::lookOf(const Row &shown) const
{
    const FuelRecord &record = shown.record;
    const std::optional<FuelKind> kind = fuelKindOf(record.kind);
    const bool charge = kind == FuelKind::charge;
    const DistanceUnit distance = services_.preferences().distance.unit();
    const Currency currency = services_.preferences().currency.currency();

    QStringList parts;
    if (record.mileage)
        parts << formatDistanceShort(*record.mileage, distance);
    if (record.costPence)
        parts << formatMoneyIn(currency, *record.costPence);
    if (record.place)
        parts << isolatedLine(*record.place);
    // What follows the place is PELD's: it stays whole when a long place is cut.
    QStringList after;
    if (!record.isFull)
        after << (charge ? tr("part charge") : tr("part fill"));
    if (shown.efficiency && kind)
        after << efficiencyText(*kind, vehicle_.engineType, distance, *shown.efficiency);
    const QString end = record.place && !after.isEmpty() ? QStringLiteral(" • ") + after.join(QStringLiteral(" • "))
                                                         : QString();
    parts << after;
    const QString title = QStringLiteral("%1 • %2 %3")
                              .arg(formatDate(record.date), formatFixed(record.quantity, 2),
                                   quantityUnit(charge ? FuelKind::charge : FuelKind::fuel, vehicle_.engineType));
    return {charge ? QStringLiteral("ev_station") : QStringLiteral("local_gas_station"), title,
            parts.join(QStringLiteral(" • ")), {}, end};
}

void FuelSection::addRecord()
{
    if (vehicle_.id.isEmpty())
        return;
    addAndLand(FuelRecordDialog::ask(services_, vehicle_, this), rows_,
               [repository = &services_.repository(), vehicleId = vehicle_.id](const FuelRecordDraft &draft) {
                   return repository->addFuelRecord(vehicleId, draft);
               });
}

void FuelSection::deleteRecord(const QString &recordId)
{
    const int row = rowWithId(model_, recordId);
    const bool charge = row >= 0 && fuelKindOf(model_->at(row).record.kind) == FuelKind::charge;
    removeAndLand(tr("Delete this record?"), rows_, add_, recordId, charge ? tr("Charge deleted.") : tr("Fill-up deleted."),
                  [repository = &services_.repository(), recordId] { return repository->deleteFuelRecord(recordId); });
}

} // namespace peld
