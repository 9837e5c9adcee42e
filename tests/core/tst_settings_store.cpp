#include "core/settings_store.h"

#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirKindAcrossARestart();
    void aValueOfAnotherKindReadsAsNone_data();
    void aValueOfAnotherKindReadsAsNone();
    void removeAndClear();
    void damagedFileIsMovedAsideKeepingWhatCanBeRead_data();
    void damagedFileIsMovedAsideKeepingWhatCanBeRead();
    void entriesThisBuildCannotReadAreKeptAsTheyWere();
    void failedWritesAreReported();
    void aFullDiskKeepsTheStoredSettings_data();
    void aFullDiskKeepsTheStoredSettings();
};

void TestSettingsStore::valuesKeepTheirKindAcrossARestart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/settings.json"));
    {
        SettingsStore store(path);
        QVERIFY(store.setFlag(QStringLiteral("f"), false));
        QVERIFY(store.setInteger(QStringLiteral("i"), 9007199254740993LL)); // beyond a double's exact range
        QVERIFY(store.setDecimal(QStringLiteral("d"), 1.0));
        QVERIFY(store.setText(QStringLiteral("t"), QStringLiteral("£ ünïcode")));
        QVERIFY(store.setTextList(QStringLiteral("l"), {QStringLiteral("a"), QString(), QStringLiteral("c")}));
    }
    SettingsStore again(path);
    QCOMPARE(again.flag(QStringLiteral("f")), std::optional<bool>(false));
    QCOMPARE(again.integer(QStringLiteral("i")), std::optional<qint64>(9007199254740993LL));
    QCOMPARE(again.decimal(QStringLiteral("d")), std::optional<double>(1.0));
    QVERIFY(!again.integer(QStringLiteral("d"))); // a decimal that looks whole stays a decimal
    QCOMPARE(again.text(QStringLiteral("t")), std::optional<QString>(QStringLiteral("£ ünïcode")));
    QCOMPARE(again.textList(QStringLiteral("l")),
             std::optional<QStringList>({QStringLiteral("a"), QString(), QStringLiteral("c")}));
    QVERIFY(!again.text(QStringLiteral("missing")));
}

void TestSettingsStore::aValueOfAnotherKindReadsAsNone_data()
{
    QTest::addColumn<int>("written");
    QTest::newRow("flag") << 0;
    QTest::newRow("integer") << 1;
    QTest::newRow("decimal") << 2;
    QTest::newRow("text") << 3;
    QTest::newRow("list") << 4;
}

void TestSettingsStore::aValueOfAnotherKindReadsAsNone()
{
    QFETCH(int, written);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.json")));
    const QString k = QStringLiteral("k");
    switch (written) {
    case 0: store.setFlag(k, true); break;
    case 1: store.setInteger(k, 1); break;
    case 2: store.setDecimal(k, 1.5); break;
    case 3: store.setText(k, QStringLiteral("true")); break;
    case 4: store.setTextList(k, {QStringLiteral("1")}); break;
    }
    SettingsStore reread(store.filePath());
    QCOMPARE(reread.flag(k).has_value(), written == 0);
    QCOMPARE(reread.integer(k).has_value(), written == 1);
    QCOMPARE(reread.decimal(k).has_value(), written == 2);
    QCOMPARE(reread.text(k).has_value(), written == 3);
    QCOMPARE(reread.textList(k).has_value(), written == 4);
}

void TestSettingsStore::removeAndClear()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.json")));
    store.setText(QStringLiteral("a"), QStringLiteral("1"));
    store.setText(QStringLiteral("b"), QStringLiteral("2"));
    QVERIFY(store.remove(QStringLiteral("a")));
    QCOMPARE(SettingsStore(store.filePath()).keys(), QStringList{QStringLiteral("b")});
    QVERIFY(store.clear());
    QVERIFY(SettingsStore(store.filePath()).keys().isEmpty());
}

void TestSettingsStore::damagedFileIsMovedAsideKeepingWhatCanBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept");
    const QByteArray a = R"("pref.a": {"type": "text", "value": "km"})";
    const QByteArray b = R"("pref.b": {"type": "textList", "value": ["Car", "Van, \"big\" }"]})";
    QTest::newRow("cut short") << "file" << QByteArray("{" + a + ",\n" + b + ",\n\"pref.c\": {\"type\": \"fl")
                               << QStringList{"pref.a", "pref.b"};
    QTest::newRow("spoilt in the middle")
        << "file" << QByteArray("{" + a + ",\n\"pref.x\": {\"type\" \"flag\" true},\n" + b + "}")
        << QStringList{"pref.a", "pref.b"};
    QTest::newRow("not json") << "file" << QByteArray("\x00\x01garbage", 9) << QStringList{};
    QTest::newRow("empty") << "file" << QByteArray() << QStringList{};
    QTest::newRow("an array") << "file" << QByteArray("[1, 2]") << QStringList{};
    QTest::newRow("huge") << "file"
                          << QByteArray("{" + a + ", \"pad\": \"" +
                                        QByteArray(int(SettingsStore::maxFileSize), 'x') + "\"}")
                          << QStringList{};
    QTest::newRow("named pipe") << "fifo" << QByteArray() << QStringList{};
    QTest::newRow("folder") << "folder" << QByteArray() << QStringList{};
}

void TestSettingsStore::damagedFileIsMovedAsideKeepingWhatCanBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    SettingsStore store(path);
    QStringList keys = store.keys();
    keys.sort();
    QCOMPARE(keys, kept);
    if (kept.contains(QStringLiteral("pref.b")))
        QCOMPARE(store.textList(QStringLiteral("pref.b")), QStringList({"Car", "Van, \"big\" }"}));
    const std::optional<QString> note = store.damageNote();
    QVERIFY(note);

    // Set aside at once, untouched, and named in the note; a fresh file holds what was read.
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(note->contains(aside.first()), qPrintable(*note));
    if (kind == QLatin1String("file")) {
        QFile f(dir.filePath(aside.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    } else {
        QCOMPARE(QFileInfo(dir.filePath(aside.first())).isDir(), kind == QLatin1String("folder"));
    }
    QVERIFY(QFileInfo(path).isFile());
    {
        const SettingsStore again(path);
        QVERIFY(!again.damageNote()); // said once
        QCOMPARE(again.keys().size(), kept.size());
        if (kept.contains(QStringLiteral("pref.a")))
            QCOMPARE(again.text(QStringLiteral("pref.a")), std::optional<QString>(QStringLiteral("km")));
    }

    QVERIFY(store.setFlag(QStringLiteral("pref.y"), true));
    QCOMPARE(SettingsStore(path).flag(QStringLiteral("pref.y")), std::optional<bool>(true));
    // The erase takes the damaged copy with everything else (a folder is not ours to delete).
    QVERIFY(store.clear());
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files | QDir::System).size(),
             0);
    // A note naming a kept file that has gone is not given any more.
    QCOMPARE(store.damageNote().has_value(), kind == QLatin1String("folder"));
}

void TestSettingsStore::entriesThisBuildCannotReadAreKeptAsTheyWere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QJsonObject unreadable{
        {"fraction", QJsonObject{{"type", "integer"}, {"value", 14.6}}},
        {"overflow", QJsonObject{{"type", "integer"}, {"value", 9.3e18}}},
        {"colour", QJsonObject{{"type", "colour"}, {"value", "#00ccb9"}}},
        {"mixedList", QJsonObject{{"type", "textList"}, {"value", QJsonArray{"a", 2}}}},
        {"bare", 5},
    };
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(unreadable).toJson());
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    SettingsStore store(path);
    QVERIFY(!store.damageNote());
    QVERIFY(!store.integer(QStringLiteral("fraction")));
    QVERIFY(!store.decimal(QStringLiteral("fraction")));
    QVERIFY(!store.integer(QStringLiteral("overflow")));
    QVERIFY(!store.text(QStringLiteral("colour")));
    QVERIFY(!store.textList(QStringLiteral("mixedList")));
    QVERIFY(store.contains(QStringLiteral("colour")));

    QVERIFY(store.setInteger(QStringLiteral("whole"), 15));
    QVERIFY(store.setInteger(QStringLiteral("fraction"), 14)); // a write replaces what was unreadable
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    for (const QString &key : {"overflow", "colour", "mixedList", "bare"})
        QCOMPARE(written.value(key), unreadable.value(key));
    QCOMPARE(written.value("fraction").toObject().value("value").toVariant().toLongLong(), 14);
    QVERIFY(store.remove(QStringLiteral("colour")));
    QVERIFY(!SettingsStore(path).contains(QStringLiteral("colour")));
}

void TestSettingsStore::failedWritesAreReported()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub"));
    SettingsStore store(folder + QStringLiteral("/settings.json"));
    QVERIFY(store.setText(QStringLiteral("a"), QStringLiteral("1")));
    // The folder gives way to a file: nothing can be written there any more.
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("could not be written")));
    QVERIFY(!store.setText(QStringLiteral("b"), QStringLiteral("2")));
    QCOMPARE(store.text(QStringLiteral("b")), std::optional<QString>(QStringLiteral("2"))); // kept as set

    // Emptying and removing change memory only once the file says so.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("could not be written")));
    QVERIFY(!store.clear());
    QCOMPARE(store.text(QStringLiteral("a")), std::optional<QString>(QStringLiteral("1")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("could not be written")));
    QVERIFY(!store.remove(QStringLiteral("a")));
    QVERIFY(store.contains(QStringLiteral("a")));
}

void TestSettingsStore::aFullDiskKeepsTheStoredSettings_data()
{
    test::FullDisk::addKindRows();
}

void TestSettingsStore::aFullDiskKeepsTheStoredSettings()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("support"));
    test::FullDisk disk(test::FullDisk::Kind(kind), folder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    const QString path = folder + QStringLiteral("/settings.json");
    SettingsStore store(path);
    QVERIFY(store.setText(QStringLiteral("pref.currency"), QStringLiteral("EUR")));

    // The write that finds no room fails, with the system's reason in the log, and the
    // file keeps what it held: it is never replaced by a short or empty one.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(disk.reason())));
    disk.fill();
    const bool written = store.setText(QStringLiteral("pref.distanceUnit"), QString(8000, QLatin1Char('m')));
    disk.release();
    QVERIFY(!written);
    QCOMPARE(store.lastFailure(), disk.reason());
    SettingsStore again(path);
    QCOMPARE(again.text(QStringLiteral("pref.currency")), std::optional<QString>(QStringLiteral("EUR")));
    QVERIFY(!again.damageNote());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
