// Due-date day counts in Alaska time: 9 hours behind UTC in January, 8 in summer, with
// its summer-time changes in March and November.

#include "day_count_in_zone.h"

using namespace peld;
using namespace peld::test;

int main(int argc, char **argv)
{
    DayCountInZone test(-9 * 3600, {{"ordinary day", QDate(2026, 3, 1), 24},
                                    {"summer time starts", QDate(2026, 3, 8), 23},
                                    {"summer time ends", QDate(2026, 11, 1), 25}},
                        {{"evening of the day", QDate(2026, 3, 1), QTime(18, 37), QDate(2026, 3, 1), "due today",
                          DueColour::orange}});
    return runInZone(argc, argv, "AKST9AKDT,M3.2.0,M11.1.0", test);
}

#include "moc_day_count_in_zone.cpp"
