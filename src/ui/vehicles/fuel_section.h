#pragma once

#include "store/fuel_record.h"
#include "store/vehicle.h"
#include "ui/shell/shell_services.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace peld {

struct FuelSummary;

// The fuel and charging records of one vehicle on its detail screen: a heading with the
// add button, a summary card per kind, the records newest first (ten unless the owner
// asks for all) with a delete button each. Adding goes through FuelRecordDialog; what is
// added or deleted comes back through the detail screen's live list (setRecords).
class FuelSection final : public QWidget {
    Q_OBJECT

public:
    // Rows shown before "Show all N".
    static constexpr int shortListRows = 10;

    explicit FuelSection(const ShellServices &services, QWidget *parent = nullptr);

    // The vehicle whose records these are (its id for adding; its engine type for the
    // kinds, units and texts).
    void setVehicle(const Vehicle &vehicle);
    // The records as the live list delivers them: by date, then by creation, earliest first.
    void setRecords(std::vector<FuelRecord> records);

    QLabel *heading() const { return heading_; }
    QPushButton *addButton() const { return add_; }
    // "Show all N" / "Show fewer"; hidden while there are ten records or fewer.
    QPushButton *showAllButton() const { return showAll_; }
    bool showsAll() const;
    // "No records yet.", or null while there are records.
    QLabel *emptyText() const;

    struct CardLine {
        QString label;
        QString value;
        friend bool operator==(const CardLine &, const CardLine &) = default;
    };
    struct Card {
        QString title; // "Fuel" / "Charging" when both cards show, else empty
        QList<CardLine> lines;
    };
    QList<Card> cards() const;
    // The title and subtitle of each shown row, top first.
    QList<QStringList> rowLines() const;
    QList<QPushButton *> deleteButtons() const;

    // What the add button does.
    void addRecord();
    // What a row's delete button does: asks, then deletes.
    void deleteRecord(const QString &recordId);

private:
    void redraw();
    QWidget *makeCard(const QString &kind, const QString &title, const FuelSummary &summary);
    QWidget *makeRow(const FuelRecord &record, const QHash<QString, double> &efficiency);

    ShellServices services_;
    Vehicle vehicle_;
    std::vector<FuelRecord> records_;
    bool showingAll_ = false;
    QLabel *heading_;
    QPushButton *add_;
    QPushButton *showAll_;
    QVBoxLayout *bodyLayout_;
    QWidget *body_ = nullptr;
};

} // namespace peld
