#include "ui/vehicles/fuel_section.h"

#include "ui/vehicles/detail_section.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "costs/fuel_statistics.h"
#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/preferences/app_preferences.h"
#include "store/vehicle_repository.h"
#include "ui/common/icons.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/notice_host.h"
#include "ui/vehicles/fuel_record_dialog.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

namespace {

const QString fuelKind = QStringLiteral("Fuel");
const QString chargeKind = QStringLiteral("Charge");

QLabel *plain(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *weighted(const QString &text, QFont::Weight weight)
{
    QLabel *label = plain(text);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QLabel *icon(const QString &name, int size)
{
    auto *glyph = new QLabel;
    glyph->setFixedSize(size, size);
    followTheme(glyph, [glyph, name, size] {
        glyph->setPixmap(materialPixmap(name, Theme::current().onSurfaceVariant, size, glyph->devicePixelRatioF()));
    });
    return glyph;
}

// Adds the record through the dialog; touches no widget after the dialog answers.
QCoro::Task<void> askAndAdd(ShellServices services, Vehicle vehicle, QWidget *parent)
{
    const std::optional<FuelRecordDraft> draft = co_await FuelRecordDialog::ask(services, vehicle, parent);
    if (!draft)
        co_return;
    co_await services.repository().addFuelRecord(vehicle.id, *draft);
}

} // namespace

FuelSection::FuelSection(const ShellServices &services, QWidget *parent)
    : QWidget(parent), services_(services), heading_(plain(QString())),
      add_(sectionButton(QString(), QStringLiteral("add"))),
      showAll_(new QPushButton)
{
    setObjectName(QStringLiteral("fuelSection"));
    heading_->setObjectName(QStringLiteral("fuelHeading"));
    setRole(heading_, "heading");
    add_->setObjectName(QStringLiteral("addFuelRecord"));
    connect(add_, &QPushButton::clicked, this, &FuelSection::addRecord);
    showAll_->setObjectName(QStringLiteral("showAllFuelRecords"));
    showAll_->setAutoDefault(false);
    setVariant(showAll_, "text");
    showAll_->hide();
    connect(showAll_, &QPushButton::clicked, this, [this] {
        showingAll_ = !showingAll_;
        redraw();
    });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 8, 0, 8);
    top->setSpacing(12);
    top->addWidget(heading_, 1);
    top->addWidget(add_, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addLayout(top);
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bodyLayout_);
    layout->addWidget(showAll_, 0, Qt::AlignLeft);
    // The figures follow the owner's unit and currency as soon as they change.
    connect(&services_.preferences().distance, &PreferenceObject::changed, this, &FuelSection::redraw);
    connect(&services_.preferences().currency, &PreferenceObject::changed, this, &FuelSection::redraw);
    redraw();
}

void FuelSection::setVehicle(const Vehicle &vehicle)
{
    const bool changed = vehicle.id != vehicle_.id || vehicle.engineType != vehicle_.engineType;
    vehicle_ = vehicle;
    if (changed)
        redraw();
}

void FuelSection::setRecords(std::vector<FuelRecord> records)
{
    records_ = std::move(records);
    redraw();
}

void FuelSection::redraw()
{
    const QStringList kinds = kindsFor(vehicle_.engineType);
    const bool both = kinds.size() > 1;
    const bool charging = kinds == QStringList{chargeKind};
    heading_->setText(both ? tr("Fuel & charging") : charging ? tr("Charging") : tr("Fuel"));
    add_->setText(both ? tr("Add fuel / charge") : charging ? tr("Add charge") : tr("Add fill-up"));
    add_->setAccessibleName(add_->text());

    delete body_;
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("fuelBody"));
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bodyLayout_->addWidget(body_);

    const qsizetype total = qsizetype(records_.size());
    showAll_->setVisible(total > shortListRows);
    showAll_->setText(showingAll_ ? tr("Show fewer") : tr("Show all %1").arg(total));
    if (records_.empty()) {
        QLabel *empty = paragraph(tr("No records yet."), "secondary");
        empty->setObjectName(QStringLiteral("noFuelRecords"));
        empty->setContentsMargins(0, 4, 0, 4);
        column->addWidget(empty);
        return;
    }

    // One summary per kind; records of any other kind go into none.
    std::vector<FuelRecord> fuel;
    std::vector<FuelRecord> charge;
    for (const FuelRecord &record : records_) {
        if (record.kind == fuelKind)
            fuel.push_back(record);
        else if (record.kind == chargeKind)
            charge.push_back(record);
    }
    const FuelSummary fuelSummary = summarise(fuel);
    const FuelSummary chargeSummary = summarise(charge);
    const bool twoCards = !fuel.empty() && !charge.empty();
    if (!fuel.empty())
        column->addWidget(makeCard(fuelKind, twoCards ? tr("Fuel") : QString(), fuelSummary));
    if (twoCards)
        column->addSpacing(8);
    if (!charge.empty())
        column->addWidget(makeCard(chargeKind, twoCards ? tr("Charging") : QString(), chargeSummary));
    column->addSpacing(8);

    // Newest first: the delivered order reversed.
    const qsizetype shown = showingAll_ ? total : qMin<qsizetype>(total, shortListRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const FuelRecord &record = records_[size_t(total - 1 - i)];
        const QHash<QString, double> none;
        const QHash<QString, double> &efficiency = record.kind == fuelKind     ? fuelSummary.efficiencyById
                                                   : record.kind == chargeKind ? chargeSummary.efficiencyById
                                                                               : none;
        column->addWidget(makeRow(record, efficiency));
    }
}

QWidget *FuelSection::makeCard(const QString &kind, const QString &title, const FuelSummary &summary)
{
    const QString unit = quantityUnit(kind, vehicle_.engineType);
    const DistanceUnit distance = services_.preferences().distance.unit();
    const Currency currency = services_.preferences().currency.currency();

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("fuelCard") + kind);
    setRole(card, "card");
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 12, 16, 12);
    lines->setSpacing(6);
    if (!title.isEmpty()) {
        QLabel *label = weighted(title, QFont::Bold);
        label->setObjectName(QStringLiteral("cardTitle"));
        lines->addWidget(label);
    }
    const auto line = [lines](const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel *name = plain(label);
        name->setObjectName(QStringLiteral("cardLabel"));
        QLabel *shown = weighted(value, QFont::DemiBold);
        shown->setObjectName(QStringLiteral("cardValue"));
        shown->setAccessibleDescription(label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(shown, 1);
        lines->addLayout(row);
    };
    const bool charge = kind == chargeKind;
    line(tr("Total"), QStringLiteral("%1 %2 in %3 %4")
                          .arg(formatFixed(summary.totalQuantity, 1), unit, QString::number(summary.count),
                               charge ? tr("charges") : tr("fill-ups")));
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

QWidget *FuelSection::makeRow(const FuelRecord &record, const QHash<QString, double> &efficiency)
{
    const bool charge = record.kind == chargeKind;
    const DistanceUnit distance = services_.preferences().distance.unit();
    const Currency currency = services_.preferences().currency.currency();

    QStringList parts;
    if (record.mileage)
        parts << formatDistanceShort(*record.mileage, distance);
    if (record.costPence)
        parts << formatMoneyIn(currency, *record.costPence);
    if (record.place)
        parts << *record.place;
    if (!record.isFull)
        parts << (charge ? tr("part charge") : tr("part fill"));
    if (const auto found = efficiency.constFind(record.id); found != efficiency.constEnd())
        parts << efficiencyText(record.kind, vehicle_.engineType, distance, *found);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("fuelRecordRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(16);
    layout->addWidget(icon(charge ? QStringLiteral("ev_station") : QStringLiteral("local_gas_station"), 24),
                      0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plain(QStringLiteral("%1 • %2 %3")
                              .arg(formatDate(record.date), formatFixed(record.quantity, 2),
                                   quantityUnit(record.kind, vehicle_.engineType)));
    title->setObjectName(QStringLiteral("fuelRowTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel *subtitle = plain(parts.join(QStringLiteral(" • ")));
    subtitle->setObjectName(QStringLiteral("fuelRowSubtitle"));
    subtitle->setWordWrap(true);
    setRole(subtitle, "secondary");
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    // Once it is in the row: shown before, it would open as a window of its own.
    subtitle->setVisible(!parts.isEmpty());

    QPushButton *remove = recordDeleteButton(QStringLiteral("deleteFuelRecord"), title->text());
    const QString recordId = record.id;
    connect(remove, &QPushButton::clicked, this, [this, recordId] { deleteRecord(recordId); });
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

void FuelSection::addRecord()
{
    if (vehicle_.id.isEmpty())
        return;
    bindResult(
        this, askAndAdd(services_, vehicle_, this), [] {},
        [this](const std::exception &e) {
            showNotice(this, tr("Could not save: %1").arg(errorText(e)), NoticeKind::failure);
        });
}

void FuelSection::deleteRecord(const QString &recordId)
{
    askAndDelete(this, tr("Delete this record?"), [repository = &services_.repository(), recordId] {
        return repository->deleteFuelRecord(recordId);
    });
}

bool FuelSection::showsAll() const { return showAll_->isVisible() && showingAll_; }

QLabel *FuelSection::emptyText() const
{
    return body_ ? body_->findChild<QLabel *>(QStringLiteral("noFuelRecords")) : nullptr;
}

QList<FuelSection::Card> FuelSection::cards() const
{
    QList<Card> result;
    if (!body_)
        return result;
    for (const QFrame *frame : body_->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!frame->objectName().startsWith(QLatin1String("fuelCard")))
            continue;
        Card card;
        if (const QLabel *title = frame->findChild<QLabel *>(QStringLiteral("cardTitle")))
            card.title = title->text();
        const QList<QLabel *> labels = frame->findChildren<QLabel *>(QStringLiteral("cardLabel"));
        const QList<QLabel *> values = frame->findChildren<QLabel *>(QStringLiteral("cardValue"));
        for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
            card.lines.append({labels.at(i)->text(), values.at(i)->text()});
        result.append(card);
    }
    return result;
}

QList<QStringList> FuelSection::rowLines() const
{
    QList<QStringList> lines;
    if (!body_)
        return lines;
    for (const QWidget *row : body_->findChildren<QWidget *>(QStringLiteral("fuelRecordRow"), Qt::FindDirectChildrenOnly)) {
        const QLabel *subtitle = row->findChild<QLabel *>(QStringLiteral("fuelRowSubtitle"));
        lines.append({row->findChild<QLabel *>(QStringLiteral("fuelRowTitle"))->text(),
                      subtitle->isVisibleTo(row) ? subtitle->text() : QString()});
    }
    return lines;
}

QList<QPushButton *> FuelSection::deleteButtons() const
{
    return body_ ? body_->findChildren<QPushButton *>(QStringLiteral("deleteFuelRecord")) : QList<QPushButton *>();
}

} // namespace peld
