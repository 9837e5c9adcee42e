#pragma once

// Included ahead of every test source: the waits of QTRY_VERIFY and friends stop as soon
// as their condition holds, so their limit only matters on a failure. Qt's 5 seconds
// fire on a loaded machine (a sanitizer build, a 2-core CI box) while the test passes
// alone; a minute does not.
#include <QtTest/qtestcase.h>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 60000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)
