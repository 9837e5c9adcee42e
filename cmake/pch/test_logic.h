// Precompiled for the tests of the libraries below the widgets and their doubles.
#pragma once

#include "logic.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
