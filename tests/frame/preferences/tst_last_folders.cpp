// Where file dialogs start: the folder last used for each kind of file, kept in a real
// settings file across starts, and the documents folder until then.

#include "core/settings_store.h"
#include "frame/preferences/last_folders.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QtTest>

using namespace peld;

class TestLastFolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void documentsFolderAtFirst();
    void keptPerKindAcrossStarts();
    void aFolderChosenIsKeptAsItself();
    void unusableKeptFolderFallsBack_data();
    void unusableKeptFolderFallsBack();
    void nothingKeptWithoutAStore();

private:
    QString path(const QString &relative) const { return QDir(dir_.path()).filePath(relative); }
    QString settingsFile() const { return path(QStringLiteral("settings.json")); }

    QTemporaryDir dir_;
};

void TestLastFolders::init()
{
    QFile::remove(settingsFile());
    for (const char *folder : {"documents", "exports", "photos"})
        QVERIFY(QDir(dir_.path()).mkpath(QString::fromLatin1(folder)));
}

void TestLastFolders::documentsFolderAtFirst()
{
    SettingsStore store(settingsFile());
    const LastFolders folders(path(QStringLiteral("documents")), &store);
    QCOMPARE(folders.folderFor(QStringLiteral("csv")), path(QStringLiteral("documents")));
    QCOMPARE(folders.proposedPath(QStringLiteral("pdf"), QStringLiteral("PELD - Sale pack.pdf")),
             path(QStringLiteral("documents/PELD - Sale pack.pdf")));
}

void TestLastFolders::keptPerKindAcrossStarts()
{
    {
        SettingsStore store(settingsFile());
        LastFolders folders(path(QStringLiteral("documents")), &store);
        folders.remember(QStringLiteral("csv"), path(QStringLiteral("exports/PELD-fuel-20261214.csv")));
        folders.remember(QStringLiteral("photos"), path(QStringLiteral("photos/front.jpg")));
        QCOMPARE(folders.folderFor(QStringLiteral("csv")), path(QStringLiteral("exports")));
    }
    // The file holds each folder as text under its kind's key.
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QVERIFY2(written.contains(QStringLiteral("pref.lastFolder.csv")), qPrintable(written));
    QVERIFY2(written.contains(QStringLiteral("pref.lastFolder.photos")), qPrintable(written));

    // The next start reads them back; other kinds still start in the documents folder.
    SettingsStore reopened(settingsFile());
    const LastFolders folders(path(QStringLiteral("documents")), &reopened);
    QCOMPARE(folders.folderFor(QStringLiteral("csv")), path(QStringLiteral("exports")));
    QCOMPARE(folders.folderFor(QStringLiteral("photos")), path(QStringLiteral("photos")));
    QCOMPARE(folders.folderFor(QStringLiteral("ics")), path(QStringLiteral("documents")));
}

void TestLastFolders::aFolderChosenIsKeptAsItself()
{
    SettingsStore store(settingsFile());
    LastFolders folders(path(QStringLiteral("documents")), &store);
    folders.remember(QStringLiteral("documents"), path(QStringLiteral("exports")));
    QCOMPARE(folders.folderFor(QStringLiteral("documents")), path(QStringLiteral("exports")));
}

void TestLastFolders::unusableKeptFolderFallsBack_data()
{
    QTest::addColumn<QJsonValue>("kept");
    QTest::newRow("folder gone") << QJsonValue(QDir(QDir::tempPath()).filePath(QStringLiteral("peld-no-such-folder-x")));
    QTest::newRow("relative") << QJsonValue(QStringLiteral("exports"));
    QTest::newRow("a number") << QJsonValue(42);
    QTest::newRow("empty") << QJsonValue(QString());
}

void TestLastFolders::unusableKeptFolderFallsBack()
{
    QFETCH(QJsonValue, kept);
    {
        SettingsStore store(settingsFile());
        if (kept.isString())
            QVERIFY(store.setText(QStringLiteral("pref.lastFolder.csv"), kept.toString()));
        else
            QVERIFY(store.setInteger(QStringLiteral("pref.lastFolder.csv"), kept.toInt()));
    }
    SettingsStore store(settingsFile());
    const LastFolders folders(path(QStringLiteral("documents")), &store);
    QCOMPARE(folders.folderFor(QStringLiteral("csv")), path(QStringLiteral("documents")));
}

void TestLastFolders::nothingKeptWithoutAStore()
{
    LastFolders folders(path(QStringLiteral("documents")));
    folders.remember(QStringLiteral("csv"), path(QStringLiteral("exports/a.csv")));
    QCOMPARE(folders.folderFor(QStringLiteral("csv")), path(QStringLiteral("documents")));
    QVERIFY(!QFile::exists(settingsFile()));
}

QTEST_MAIN(TestLastFolders)
#include "tst_last_folders.moc"
