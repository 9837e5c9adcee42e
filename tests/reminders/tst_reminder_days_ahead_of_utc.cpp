// Due-date day counts in New Zealand time: 13 hours ahead of UTC in January, 12 in
// winter, with its summer-time changes in April and September.

#include "day_count_in_zone.h"

using namespace peld;
using namespace peld::test;

int main(int argc, char **argv)
{
    DayCountInZone test(13 * 3600, {{"ordinary day", QDate(2026, 3, 1), 24},
                                    {"summer time ends", QDate(2026, 4, 5), 25},
                                    {"summer time starts", QDate(2026, 9, 27), 23}},
                        {{"breakfast the day after", QDate(2026, 3, 2), QTime(8, 0), QDate(2026, 3, 1),
                          "overdue by 1 day", DueColour::red}});
    return runInZone(argc, argv, "NZST-12NZDT,M9.5.0,M4.1.0/3", test);
}

#include "moc_day_count_in_zone.cpp"
