// Due-date day counts and colours on Kiritimati: 14 hours ahead of UTC all year, so for
// most of every local day the UTC date is still the day before.

#include "day_count_in_zone.h"

using namespace peld;
using namespace peld::test;

int main(int argc, char **argv)
{
    DayCountInZone test(14 * 3600, {{"ordinary day", QDate(2026, 3, 1), 24}, {"new year", QDate(2026, 1, 1), 24}},
                        {{"morning after the due day", QDate(2026, 3, 2), QTime(8, 0), QDate(2026, 3, 1),
                          "overdue by 1 day", DueColour::red},
                         {"morning of the due day", QDate(2026, 3, 2), QTime(8, 0), QDate(2026, 3, 2), "due today",
                          DueColour::orange},
                         {"a week ahead", QDate(2026, 3, 2), QTime(8, 0), QDate(2026, 3, 9), "due in 7 days",
                          DueColour::orange},
                         {"beyond the lead time", QDate(2026, 3, 2), QTime(8, 0), QDate(2026, 3, 10), "due in 8 days",
                          DueColour::none}});
    return runInZone(argc, argv, "<+14>-14", test);
}

#include "moc_day_count_in_zone.cpp"
