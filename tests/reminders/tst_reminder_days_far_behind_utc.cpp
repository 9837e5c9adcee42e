// Due-date day counts and colours in Pago Pago: 11 hours behind UTC all year, so every
// local evening the UTC date is already the next day.

#include "day_count_in_zone.h"

using namespace peld;
using namespace peld::test;

int main(int argc, char **argv)
{
    DayCountInZone test(-11 * 3600, {{"ordinary day", QDate(2026, 3, 1), 24}, {"new year's eve", QDate(2025, 12, 31), 24}},
                        {{"evening of the due day", QDate(2026, 3, 1), QTime(18, 37), QDate(2026, 3, 1), "due today",
                          DueColour::orange},
                         {"evening before", QDate(2026, 3, 1), QTime(18, 37), QDate(2026, 3, 2), "due tomorrow",
                          DueColour::orange},
                         {"evening after", QDate(2026, 3, 2), QTime(18, 37), QDate(2026, 3, 1), "overdue by 1 day",
                          DueColour::red}});
    return runInZone(argc, argv, "SST11", test);
}

#include "moc_day_count_in_zone.cpp"
