#include "core/settings_store.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/auto_lock_setting.h"
#include "frame/preferences/currency_setting.h"
#include "frame/preferences/display_mode_setting.h"
#include "frame/preferences/distance_setting.h"
#include "frame/preferences/lead_times.h"
#include "frame/preferences/report_defaults.h"
#include "frame/preferences/sync_preferences.h"
#include "frame/preferences/update_preferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace peld;

namespace {

// Every in-memory preference as one readable line per field.
QMap<QString, QString> state(AppPreferences &p)
{
    QMap<QString, QString> s;
    s[QStringLiteral("unit")] = p.distance.unit() == DistanceUnit::km ? "km" : "miles";
    s[QStringLiteral("mode")] = displayModeName(p.displayMode.mode());
    s[QStringLiteral("currency")] = p.currency.currency().code;
    s[QStringLiteral("lock")] = QString::number(p.autoLock.minutes());
    for (ReminderType t : allReminderTypes)
        s[reminderTypeName(t)] = QString::number(p.leadTimes.daysFor(t));
    s[QStringLiteral("fallback")] = QString::number(p.leadTimes.fallbackDays());
    s[QStringLiteral("period")] = costPeriodName(p.reportDefaults.period());
    s[QStringLiteral("sold")] = p.reportDefaults.includeSold() ? "true" : "false";
    s[QStringLiteral("currentOnly")] = p.reportDefaults.insuranceCurrentOnly() ? "true" : "false";
    s[QStringLiteral("auto")] = p.sync.isAuto() ? "true" : "false";
    s[QStringLiteral("wifiOnly")] = p.sync.wifiOnly() ? "true" : "false";
    s[QStringLiteral("update")] = p.updates.enabled() ? "true" : "false";
    return s;
}

QMap<QString, QString> defaults()
{
    return {{"unit", "miles"},   {"mode", "light"},       {"currency", "GBP"},     {"lock", "5"},
            {"mot", "30"},       {"tax", "30"},           {"insurance", "30"},    {"service", "30"},
            {"fallback", "30"},  {"period", "last12Months"}, {"sold", "false"},   {"currentOnly", "true"},
            {"auto", "false"},   {"wifiOnly", "true"},    {"update", "true"}};
}

void put(SettingsStore &store, const QString &key, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: store.setFlag(key, value.toBool()); break;
    case QMetaType::Int: store.setInteger(key, value.toInt()); break;
    default: store.setText(key, value.toString()); break;
    }
}

struct SetOperation {
    const char *name;
    QString key;
    std::function<void(AppPreferences &)> set;
    const char *field; // its line in state()
    std::function<QString(const SettingsStore &)> stored;
};

QString flagText(std::optional<bool> f) { return f ? (*f ? "true" : "false") : "none"; }
QString intText(std::optional<qint64> i) { return i ? QString::number(*i) : "none"; }

// Every set operation with a value other than its default.
QList<SetOperation> setOperations()
{
    return {
        {"distance", "pref.distanceUnit", [](AppPreferences &p) { p.distance.set(DistanceUnit::km); },
         "unit", [](const SettingsStore &s) { return s.text("pref.distanceUnit").value_or("none"); }},
        {"display mode", "pref.displayMode", [](AppPreferences &p) { p.displayMode.set(DisplayMode::system); },
         "mode", [](const SettingsStore &s) { return s.text("pref.displayMode").value_or("none"); }},
        {"currency", "pref.currency",
         [](AppPreferences &p) { p.currency.set(currencyFromCode(QStringLiteral("NOK"))); },
         "currency", [](const SettingsStore &s) { return s.text("pref.currency").value_or("none"); }},
        {"auto-lock", "pref.autoLockMinutes", [](AppPreferences &p) { p.autoLock.set(30); },
         "lock", [](const SettingsStore &s) { return intText(s.integer("pref.autoLockMinutes")); }},
        {"lead time", "pref.lead.service", [](AppPreferences &p) { p.leadTimes.set(ReminderType::service, 7); },
         "service", [](const SettingsStore &s) { return intText(s.integer("pref.lead.service")); }},
        {"report period", "pref.report.period",
         [](AppPreferences &p) { p.reportDefaults.setPeriod(CostPeriod::allTime); },
         "period", [](const SettingsStore &s) { return s.text("pref.report.period").value_or("none"); }},
        {"include sold", "pref.report.includeSold", [](AppPreferences &p) { p.reportDefaults.setIncludeSold(true); },
         "sold", [](const SettingsStore &s) { return flagText(s.flag("pref.report.includeSold")); }},
        {"current only", "pref.report.insuranceCurrentOnly",
         [](AppPreferences &p) { p.reportDefaults.setInsuranceCurrentOnly(false); }, "currentOnly",
         [](const SettingsStore &s) { return flagText(s.flag("pref.report.insuranceCurrentOnly")); }},
        {"auto sync", "pref.sync.auto", [](AppPreferences &p) { p.sync.setAuto(true); },
         "auto", [](const SettingsStore &s) { return flagText(s.flag("pref.sync.auto")); }},
        {"wifi only", "pref.sync.wifiOnly", [](AppPreferences &p) { p.sync.setWifiOnly(false); },
         "wifiOnly", [](const SettingsStore &s) { return flagText(s.flag("pref.sync.wifiOnly")); }},
        {"update check", "pref.update.enabled", [](AppPreferences &p) { p.updates.setEnabled(false); },
         "update", [](const SettingsStore &s) { return flagText(s.flag("pref.update.enabled")); }},
    };
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshStoreGivesTheDefaults();
    void storedValuesAreReadBack_data();
    void storedValuesAreReadBack();
    void loadingAnnouncesNothingAndWritesNothingBack();
    void setChangesMemoryThenAnnouncesThenWrites_data();
    void setChangesMemoryThenAnnouncesThenWrites();
    void choosingTheSameValueAgainAnnouncesAndWritesAgain();
    void valuesOutsideTheAllowedListsAreIgnored();
    void leadTimesFollowTheOlderKeyUntilSetPerType();
    void theOldSkipVersionKeyIsRemovedAtLoad();
    void resetAnnouncesOncePerObjectAndLeavesTheStore();
    void withoutAStoreSetsStillTakeEffectInMemory();
    void aFailedWriteKeepsTheNewValue();
    void autoLockLabels();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SettingsStore> store_;
    AppPreferences prefs_;
    QString path_;
};

void TestPreferences::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    path_ = dir_->filePath(QStringLiteral("settings.json"));
    store_ = std::make_unique<SettingsStore>(path_);
    prefs_.useStore(store_.get());
    prefs_.loadAll();
}

void TestPreferences::cleanup()
{
    prefs_.useStore(nullptr);
    prefs_.resetAllInMemory();
    store_.reset();
    dir_.reset();
}

void TestPreferences::freshStoreGivesTheDefaults()
{
    QCOMPARE(state(prefs_), defaults());
    QCOMPARE(prefs_.all().size(), 8);
    QCOMPARE(prefs_.currency.currency().name, QStringLiteral("Pound sterling"));
    QCOMPARE(prefs_.currency.sign(), QStringLiteral("£"));
    QCOMPARE(prefs_.autoLock.delay(), std::chrono::minutes(5));
    QVERIFY(prefs_.leadTimes.byType().empty());
}

void TestPreferences::storedValuesAreReadBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    // Fields that differ from the defaults after loading.
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("km") << "pref.distanceUnit" << QVariant("km") << QStringList{"unit=km"};
    QTest::newRow("KM in capitals") << "pref.distanceUnit" << QVariant("KM") << QStringList{};
    QTest::newRow("distance of another type") << "pref.distanceUnit" << QVariant(1) << QStringList{};
    QTest::newRow("dark") << "pref.displayMode" << QVariant("dark") << QStringList{"mode=dark"};
    QTest::newRow("system") << "pref.displayMode" << QVariant("system") << QStringList{"mode=system"};
    QTest::newRow("Dark with a capital") << "pref.displayMode" << QVariant("Dark") << QStringList{};
    QTest::newRow("EUR") << "pref.currency" << QVariant("EUR") << QStringList{"currency=EUR"};
    QTest::newRow("gbp in small letters") << "pref.currency" << QVariant("gbp") << QStringList{};
    QTest::newRow("unknown currency") << "pref.currency" << QVariant("JPY") << QStringList{};
    QTest::newRow("lock 1") << "pref.autoLockMinutes" << QVariant(1) << QStringList{"lock=1"};
    QTest::newRow("lock 30") << "pref.autoLockMinutes" << QVariant(30) << QStringList{"lock=30"};
    QTest::newRow("lock 10") << "pref.autoLockMinutes" << QVariant(10) << QStringList{};
    QTest::newRow("lock as text") << "pref.autoLockMinutes" << QVariant("15") << QStringList{};
    QTest::newRow("tax 60") << "pref.lead.tax" << QVariant(60) << QStringList{"tax=60"};
    QTest::newRow("insurance 21") << "pref.lead.insurance" << QVariant(21) << QStringList{};
    QTest::newRow("older key 14")
        << "notif_lead_days" << QVariant(14)
        << QStringList{"fallback=14", "mot=14", "tax=14", "insurance=14", "service=14"};
    QTest::newRow("older key 45") << "notif_lead_days" << QVariant(45) << QStringList{};
    QTest::newRow("this year") << "pref.report.period" << QVariant("thisYear") << QStringList{"period=thisYear"};
    QTest::newRow("all time") << "pref.report.period" << QVariant("allTime") << QStringList{"period=allTime"};
    QTest::newRow("other period word") << "pref.report.period" << QVariant("ThisYear") << QStringList{};
    QTest::newRow("include sold") << "pref.report.includeSold" << QVariant(true) << QStringList{"sold=true"};
    QTest::newRow("all policies") << "pref.report.insuranceCurrentOnly" << QVariant(false)
                                  << QStringList{"currentOnly=false"};
    QTest::newRow("flag as text") << "pref.report.insuranceCurrentOnly" << QVariant("false") << QStringList{};
    QTest::newRow("auto sync") << "pref.sync.auto" << QVariant(true) << QStringList{"auto=true"};
    QTest::newRow("any network") << "pref.sync.wifiOnly" << QVariant(false) << QStringList{"wifiOnly=false"};
    QTest::newRow("no update check") << "pref.update.enabled" << QVariant(false) << QStringList{"update=false"};
}

void TestPreferences::storedValuesAreReadBack()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, changes);

    {
        SettingsStore writer(path_);
        put(writer, key, stored);
    }
    SettingsStore reopened(path_);
    prefs_.useStore(&reopened);
    prefs_.loadAll();

    QMap<QString, QString> expected = defaults();
    for (const QString &change : changes)
        expected[change.section('=', 0, 0)] = change.section('=', 1);
    QCOMPARE(state(prefs_), expected);
    prefs_.useStore(store_.get());
}

void TestPreferences::loadingAnnouncesNothingAndWritesNothingBack()
{
    {
        SettingsStore writer(path_);
        writer.setText(QStringLiteral("pref.displayMode"), QStringLiteral("dark"));
        writer.setInteger(QStringLiteral("pref.autoLockMinutes"), 10);
    }
    const QByteArray before = fileContent(path_);
    SettingsStore reopened(path_);
    prefs_.useStore(&reopened);

    QList<std::shared_ptr<QSignalSpy>> spies;
    for (PreferenceObject *object : prefs_.all())
        spies << std::make_shared<QSignalSpy>(object, &PreferenceObject::changed);
    prefs_.loadAll();

    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QCOMPARE(prefs_.displayMode.mode(), DisplayMode::dark);
    QCOMPARE(fileContent(path_), before); // the unknown 10 is not written back as 5
    prefs_.useStore(store_.get());
}

void TestPreferences::setChangesMemoryThenAnnouncesThenWrites_data()
{
    QTest::addColumn<int>("index");
    const QList<SetOperation> ops = setOperations();
    for (int i = 0; i < ops.size(); ++i)
        QTest::newRow(ops[i].name) << i;
}

void TestPreferences::setChangesMemoryThenAnnouncesThenWrites()
{
    QFETCH(int, index);
    const SetOperation op = setOperations().at(index);
    const QString before = state(prefs_)[op.field];

    PreferenceObject *announcer = nullptr;
    for (PreferenceObject *object : prefs_.all()) {
        connect(object, &PreferenceObject::changed, this, [&, object] {
            QVERIFY(!announcer);
            announcer = object;
            // At the announcement the new value is in memory and not yet on disk.
            QVERIFY(state(prefs_)[op.field] != before);
            QVERIFY(!QFile::exists(path_) || !SettingsStore(path_).contains(op.key));
        });
    }
    op.set(prefs_);
    for (PreferenceObject *object : prefs_.all())
        disconnect(object, &PreferenceObject::changed, this, nullptr);

    QVERIFY(announcer);
    const QString after = state(prefs_)[op.field];
    QVERIFY(after != before);

    // A fresh start reads back what was written.
    const SettingsStore reread(path_);
    QVERIFY(reread.contains(op.key));
    QCOMPARE(reread.keys(), QStringList{op.key});
    SettingsStore reopened(path_);
    prefs_.useStore(&reopened);
    prefs_.resetAllInMemory();
    prefs_.loadAll();
    QCOMPARE(state(prefs_)[op.field], after);
    prefs_.useStore(store_.get());
}

void TestPreferences::choosingTheSameValueAgainAnnouncesAndWritesAgain()
{
    QSignalSpy spy(&prefs_.distance, &PreferenceObject::changed);
    prefs_.distance.set(DistanceUnit::miles);
    QVERIFY(QFile::remove(path_));
    prefs_.distance.set(DistanceUnit::miles);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(SettingsStore(path_).text(QStringLiteral("pref.distanceUnit")), std::optional<QString>("miles"));
}

void TestPreferences::valuesOutsideTheAllowedListsAreIgnored()
{
    QSignalSpy lockSpy(&prefs_.autoLock, &PreferenceObject::changed);
    QSignalSpy leadSpy(&prefs_.leadTimes, &PreferenceObject::changed);
    prefs_.autoLock.set(10);
    prefs_.autoLock.set(0);
    prefs_.leadTimes.set(ReminderType::mot, 21);
    prefs_.leadTimes.set(ReminderType::mot, -7);
    QCOMPARE(lockSpy.count(), 0);
    QCOMPARE(leadSpy.count(), 0);
    QCOMPARE(state(prefs_), defaults());
    QVERIFY(!QFile::exists(path_));

    for (int minutes : autoLockChoices)
        prefs_.autoLock.set(minutes);
    for (int days : leadDayChoices)
        prefs_.leadTimes.set(ReminderType::mot, days);
    QCOMPARE(lockSpy.count(), 4);
    QCOMPARE(leadSpy.count(), 4);
    QCOMPARE(prefs_.autoLock.minutes(), 30);
    QCOMPARE(prefs_.leadTimes.daysFor(ReminderType::mot), 60);
}

void TestPreferences::leadTimesFollowTheOlderKeyUntilSetPerType()
{
    store_->setInteger(QStringLiteral("notif_lead_days"), 14);
    prefs_.loadAll();
    for (ReminderType t : allReminderTypes)
        QCOMPARE(prefs_.leadTimes.daysFor(t), 14);

    prefs_.leadTimes.set(ReminderType::tax, 60);
    QCOMPARE(prefs_.leadTimes.daysFor(ReminderType::tax), 60);
    QCOMPARE(prefs_.leadTimes.daysFor(ReminderType::mot), 14);
    QCOMPARE(prefs_.leadTimes.daysFor(ReminderType::insurance), 14);
    QCOMPARE(prefs_.leadTimes.daysFor(ReminderType::service), 14);

    const SettingsStore reread(path_);
    QCOMPARE(reread.integer(QStringLiteral("notif_lead_days")), std::optional<qint64>(14));
    QCOMPARE(reread.integer(QStringLiteral("pref.lead.tax")), std::optional<qint64>(60));
    QVERIFY(!reread.contains(QStringLiteral("pref.lead.mot")));
}

void TestPreferences::theOldSkipVersionKeyIsRemovedAtLoad()
{
    store_->setText(QStringLiteral("pref.update.skipVersion"), QStringLiteral("0.40.0"));
    store_->setFlag(QStringLiteral("pref.update.enabled"), false);
    SettingsStore reopened(path_);
    prefs_.useStore(&reopened);
    prefs_.loadAll();
    QCOMPARE(prefs_.updates.enabled(), false);
    QCOMPARE(SettingsStore(path_).keys(), QStringList{QStringLiteral("pref.update.enabled")});

    // Also when it holds a value of another kind.
    reopened.setInteger(QStringLiteral("pref.update.skipVersion"), 3);
    prefs_.loadAll();
    QVERIFY(!SettingsStore(path_).contains(QStringLiteral("pref.update.skipVersion")));
    prefs_.useStore(store_.get());
}

void TestPreferences::resetAnnouncesOncePerObjectAndLeavesTheStore()
{
    for (const SetOperation &op : setOperations())
        op.set(prefs_);
    prefs_.leadTimes.set(ReminderType::mot, 14);
    QVERIFY(state(prefs_) != defaults());
    const QByteArray before = fileContent(path_);

    QList<std::shared_ptr<QSignalSpy>> spies;
    for (PreferenceObject *object : prefs_.all())
        spies << std::make_shared<QSignalSpy>(object, &PreferenceObject::changed);
    prefs_.resetAllInMemory();

    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 1);
    QCOMPARE(state(prefs_), defaults());
    QVERIFY(prefs_.leadTimes.byType().empty());
    QCOMPARE(fileContent(path_), before);
}

void TestPreferences::withoutAStoreSetsStillTakeEffectInMemory()
{
    store_->setInteger(QStringLiteral("pref.autoLockMinutes"), 15);
    store_->setText(QStringLiteral("pref.displayMode"), QStringLiteral("dark"));
    prefs_.loadAll();
    prefs_.autoLock.set(1);

    prefs_.useStore(nullptr);
    const QByteArray before = fileContent(path_);
    prefs_.loadAll();
    // The loads keep what is in memory, but the auto-lock delay goes back to 5.
    QCOMPARE(prefs_.displayMode.mode(), DisplayMode::dark);
    QCOMPARE(prefs_.autoLock.minutes(), 5);

    QSignalSpy spy(&prefs_.sync, &PreferenceObject::changed);
    prefs_.sync.setAuto(true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(prefs_.sync.isAuto());
    QCOMPARE(fileContent(path_), before);
}

void TestPreferences::aFailedWriteKeepsTheNewValue()
{
    // A file where the settings folder should be: every write fails.
    const QString blocker = dir_->filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SettingsStore unwritable(blocker + QStringLiteral("/settings.json"));
    prefs_.useStore(&unwritable);

    QSignalSpy spy(&prefs_.currency, &PreferenceObject::changed);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("could not be written")));
    prefs_.currency.set(currencyFromCode(QStringLiteral("CHF")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(prefs_.currency.sign(), QStringLiteral("CHF"));
    QCOMPARE(prefs_.currency.symbol(), QStringLiteral("CHF"));
    prefs_.useStore(store_.get());
}

void TestPreferences::autoLockLabels()
{
    QStringList labels;
    for (int minutes : autoLockChoices)
        labels << autoLockLabel(minutes);
    QCOMPARE(labels, QStringList({"1 minute", "5 minutes", "15 minutes", "30 minutes"}));
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
