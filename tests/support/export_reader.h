#pragma once

// Reads exported files back with real readers: Python's csv module in strict mode and
// the icalendar package, through tests/sync/read_export.py.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace peld::test {

// The Python that has the system's packages (the icalendar package is a Debian one).
inline QString systemPython()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

inline QString readerScript()
{
    return QDir(qEnvironmentVariable("PELD_TEST_SOURCE_DIR")).filePath(QStringLiteral("tests/sync/read_export.py"));
}

// What the reader found in the file at `path` read as `kind` ("csv" or "ics"); `problem`
// gets the reader's sentence when it refused the file (the result is then empty).
inline QJsonObject readBack(const QString &kind, const QString &path, QString *problem)
{
    QProcess reader;
    reader.start(systemPython(), {readerScript(), kind, path});
    if (!reader.waitForFinished(120000)) {
        *problem = QStringLiteral("the reader did not finish: %1").arg(reader.errorString());
        return {};
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *problem = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        if (problem->isEmpty())
            *problem = QStringLiteral("the reader failed: %1").arg(reader.errorString());
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("the reader's answer is not JSON: %1").arg(error.errorString());
        return {};
    }
    problem->clear();
    return document.object();
}

// The golden copy of an exported file.
inline QString goldenPath(const QString &name)
{
    return QDir(qEnvironmentVariable("PELD_TEST_SOURCE_DIR")).filePath(QStringLiteral("tests/sync/golden/") + name);
}

} // namespace peld::test
