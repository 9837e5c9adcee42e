#pragma once

#include <QCoreApplication>
#include <QTest>

#include <time.h>

namespace peld::test {

// Runs `test` with the process in the time zone `zone` (a TZ value), set before Qt
// starts so that every local time of the run is in it.
inline int runInZone(int argc, char **argv, const char *zone, QObject &test)
{
    qputenv("TZ", zone);
    tzset();
    QCoreApplication app(argc, argv);
    return QTest::qExec(&test, argc, argv);
}

} // namespace peld::test
