#pragma once

// What a fuel section shows, read from its widgets as the owner sees them.

#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/fuel_section.h"

#include <QFrame>
#include <QLabel>

namespace peld::test {

// The "No records yet." line while it shows, else null.
inline QLabel *fuelEmptyText(const FuelSection *section)
{
    QLabel *empty = section->findChild<QLabel *>(QStringLiteral("noFuelRecords"));
    return empty && !empty->isHidden() ? empty : nullptr;
}

// The statistics cards shown, each with its title and its lines.
inline QList<FuelSection::Card> fuelCards(const FuelSection *section)
{
    QList<FuelSection::Card> result;
    const QWidget *cards = section->findChild<QWidget *>(QStringLiteral("fuelCards"));
    if (!cards || cards->isHidden())
        return result;
    for (const QFrame *frame : cards->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!frame->objectName().startsWith(QLatin1String("fuelCard")))
            continue;
        FuelSection::Card card;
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

// The two lines of each record row, in order.
inline QList<QStringList> fuelRowLines(const FuelSection *section)
{
    QList<QStringList> lines;
    for (const RowLook &look : section->rows()->looks())
        lines.append({look.title, look.subtitle});
    return lines;
}

} // namespace peld::test
