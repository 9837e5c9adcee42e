#pragma once

#include "store/fuel_record.h"
#include "store/vehicle.h"
#include "store/vehicle_repository.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/detail_section.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace peld {

template <typename R>
class RecordListModel;
class RecordRowsView;
struct FuelSummary;
struct RowLook;

// The fuel and charging records of one vehicle on its detail screen, live: a heading with
// the add button, a summary card per kind, the records newest first (ten unless the owner
// asks for all) with a delete button each. Adding goes through FuelRecordDialog; what is
// added or deleted comes back through the live list, and only the rows it changes (and
// the cards, when their figures change) are made again.
class FuelSection final : public DetailSection {
    Q_OBJECT

public:
    // Rows shown before "Show all N".
    static constexpr int shortListRows = 10;

    FuelSection(const ShellServices &services, const QString &vehicleId, QWidget *parent = nullptr);

    // The vehicle whose records these are (for adding; its engine type for the kinds,
    // units and texts).
    void setVehicle(const Vehicle &vehicle);

    QLabel *heading() const { return heading_; }
    QPushButton *addButton() const { return add_; }
    // "Show all N" / "Show fewer"; hidden while there are ten records or fewer.
    QPushButton *showAllButton() const { return showAll_; }

    // One statistics card as it is drawn.
    struct CardLine {
        QString label;
        QString value;
        friend bool operator==(const CardLine &, const CardLine &) = default;
    };
    struct Card {
        QString title; // "Fuel" / "Charging" when both cards show, else empty
        QList<CardLine> lines;
        friend bool operator==(const Card &, const Card &) = default;
    };
    // The shown records, each with its delete button.
    RecordRowsView *rows() const { return rows_; }

    // What the add button does: asks for a record and adds it; the keyboard goes to its row
    // once the list shows it.
    void addRecord();
    // What a row's delete button does: asks, then deletes.
    void deleteRecord(const QString &recordId);

    // One shown record with the efficiency of the segment it closes.
    struct Row {
        QString id;
        FuelRecord record;
        std::optional<double> efficiency;
        friend bool operator==(const Row &, const Row &) = default;
    };

private:
    // Brings the heading, cards and rows to the records; `texts` when what every row
    // shows changed too (the unit, the currency, the engine type).
    void refresh(bool texts = false);
    // "Show all" or "Show fewer" pressed: the list changes and the page follows the press.
    void toggleShowAll();
    void showCards(const QList<std::pair<FuelKind, Card>> &cards);
    Card cardFor(FuelKind kind, const QString &title, const FuelSummary &summary) const;
    QWidget *makeCard(FuelKind kind, const Card &card);
    RowLook lookOf(const Row &row) const;
    const std::vector<FuelRecord> &records() const;

    Vehicle vehicle_;
    ListWatch<FuelRecord> *watch_ = nullptr;
    bool showingAll_ = false;
    QLabel *heading_;
    QPushButton *add_;
    QPushButton *showAll_;
    QLabel *empty_;
    QWidget *cards_;
    QList<std::pair<FuelKind, Card>> shownCards_;
    RecordListModel<Row> *model_;
    RecordRowsView *rows_;
};

} // namespace peld
