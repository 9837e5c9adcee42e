#pragma once

#include "ui/common/date_field.h"
#include "ui/records/insurance_edit_screen.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

namespace peld::test {

// An insurance form with every required item filled: the first vehicle, the company, the
// number, the third type and a year's dates.
inline void fillRequiredInsurance(InsuranceEditScreen *screen)
{
    screen->vehicleBox()->setCurrentIndex(0);
    screen->companyEdit()->setText(QStringLiteral("Harbour Mutual"));
    screen->numberEdit()->setText(QStringLiteral("HM-9"));
    screen->typeBox()->setCurrentIndex(2);
    Q_EMIT screen->startField()->changed(QDate(2026, 4, 1));
    Q_EMIT screen->endField()->changed(QDate(2027, 3, 31));
}

} // namespace peld::test
