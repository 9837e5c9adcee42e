#include "core/settings_store.h"

#include <QFile>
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
    void damagedFileStartsEmptyAndIsKeptUntilAWrite();
    void unwritableFileReportsTheFailure();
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

void TestSettingsStore::damagedFileStartsEmptyAndIsKeptUntilAWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.json"));
    const QByteArray damaged = "{\"pref.x\": {\"type\": \"flag\", \"value\": tr";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("damaged")));
    SettingsStore store(path);
    QVERIFY(store.keys().isEmpty());
    QVERIFY(!store.flag(QStringLiteral("pref.x")));
    store.remove(QStringLiteral("pref.x")); // nothing to remove: the file is left alone
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
    }
    QVERIFY(store.setFlag(QStringLiteral("pref.y"), true));
    QCOMPARE(SettingsStore(path).flag(QStringLiteral("pref.y")), std::optional<bool>(true));
}

void TestSettingsStore::unwritableFileReportsTheFailure()
{
    QTemporaryDir dir;
    // A folder where the file should be: nothing can be written there.
    const QString path = dir.filePath(QStringLiteral("s.json"));
    QVERIFY(QDir().mkpath(path));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    SettingsStore store(path);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("could not be written")));
    QVERIFY(!store.setText(QStringLiteral("a"), QStringLiteral("1")));
    QCOMPARE(store.text(QStringLiteral("a")), std::optional<QString>(QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
