/*
 * Tests the record list kit from repository watches up to screens: the diffing list model and its
 * sort proxy, the scaffold, cards and row widgets built on it, then form fields and checks, the
 * flow layout, navigation results, the notice queue and first deliveries of a watch. Most model
 * tests open a RepositoryFixture, watch its garages or service records, and call settle on the
 * fixture's database before asserting, so that queued reads have been delivered. Row changes are
 * counted with QSignalSpy while a QAbstractItemModelTester checks the model stays consistent after
 * each change. The string helpers below turn "id:name" lists into garages and back, so expected
 * rows read as plain lists.
 */
#include "core/bound_task.h"
#include "core/errors.h"
#include "core/task_future.h"
#include "support/fake_clipboard.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/kit/card_list.h"
#include "ui/common/flow_layout.h"
#include "ui/kit/form_field.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/common/theme.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_form_screen.h"
#include "ui/kit/record_links.h"
#include "ui/kit/record_list_model.h"
#include "ui/kit/record_sort_proxy.h"
#include "ui/kit/row_widgets.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace peld;
using namespace peld::test;

namespace {

// "a:Alpha" -> a garage with id a and name Alpha.
std::vector<Garage> garages(const QStringList &items)
{
    // Everything before the first colon is the id and everything after it is the name, so "b:x:y"
    // gives name "x:y", and an item with no colon gives that text as the id and an empty name.
    std::vector<Garage> list;
    for (const QString &item : items) {
        Garage g;
        g.id = item.section(u':', 0, 0);
        g.name = item.section(u':', 1);
        list.push_back(g);
    }
    return list;
}

// Reads each row back as "id:display text", the same shape garages() takes, so a test can compare
// a model or proxy directly against the list it delivered.
QStringList shown(const QAbstractItemModel &model)
{
    QStringList items;
    for (int row = 0; row < model.rowCount(); ++row)
        items.append(model.index(row, 0).data(RecordListModelBase::IdRole).toString() + u':'
                     + model.index(row, 0).data().toString());
    return items;
}

// Reads back the title of each card in row order; every card the tests build here is a RecordCard.
QStringList cardTitles(const CardList &cards)
{
    QStringList titles;
    for (int row = 0; row < cards.count(); ++row)
        titles.append(qobject_cast<RecordCard *>(cards.card(row))->title());
    return titles;
}

// A form whose save waits for the answer the test gives.
class PendingForm final : public RecordFormScreen {
public:
    // The save result is the future handed in, so the test decides when, and whether, the save
    // finishes.
    explicit PendingForm(QFuture<QString> saved)
        : RecordFormScreen(QStringLiteral("Add"), QStringLiteral("Save")), saved_(std::move(saved))
    {
        auto *name = lineEditor(QStringLiteral("Alpha"));
        addField(new FormField(QStringLiteral("Name"), name));
        finishForm(name);
    }

protected:
    // Each call returns the same held future rather than starting new work.
    QFuture<QString> save() override { return saved_; }

private:
    QFuture<QString> saved_;
};

} // namespace

// Each private slot is one QtTest case; a slot with a matching _data slot runs once per row that
// the _data slot adds.
class TestRecordKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modelAppliesDeliveriesAsRowChanges_data();
    void modelAppliesDeliveriesAsRowChanges();
    void modelFollowsTheRepository();
    void modelTakesTheStoresOwnChanges_data();
    void modelTakesTheStoresOwnChanges();
    void sortProxyOrdersIgnoringCase();
    void scaffoldFollowsTheModel();
    void scaffoldShowsAFailedRead();
    void cardCopiesThroughTheClipboard();
    void cardLinksOnlySafeAddresses_data();
    void cardLinksOnlySafeAddresses();
    void cardTextIsPlain();
    void formCheckGivesFailingFieldsInOrder();
    void aPickedFieldOpensOnItsKeys_data();
    void aPickedFieldOpensOnItsKeys();
    void formEditorsAreAsTallAsEachOther_data();
    void formEditorsAreAsTallAsEachOther();
    void flowLayoutWraps();
    void rowWidgetsMakeALongListABatchAtATime();
    void navigatorHandsBackTheResult();
    void aFormClosedWhileSavingIsNeverTouched_data();
    void aFormClosedWhileSavingIsNeverTouched();
    void noticesWaitTheirTurn();
    void firstDeliveryOfAGoneWatchFails();
};

// Rows give a list before and after one apply, with the number of each row signal the change must
// produce; contiguous runs count as one signal, so a signal count is a count of runs, not of rows.
void TestRecordKit::modelAppliesDeliveriesAsRowChanges_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("changed");
    const QStringList abc{"a:A", "b:B", "c:C"};
    QTest::newRow("same") << abc << abc << 0 << 0 << 0 << 0;
    // New records next to each other come as one insertion.
    QTest::newRow("first") << QStringList() << abc << 1 << 0 << 0 << 0;
    QTest::newRow("two at the end") << abc << QStringList{"a:A", "b:B", "c:C", "d:D", "e:E"} << 1 << 0 << 0 << 0;
    // x comes before a and y, z come between b and c: two separate runs, hence two insertions.
    QTest::newRow("two runs") << abc << QStringList{"x:X", "a:A", "b:B", "y:Y", "z:Z", "c:C"} << 2 << 0 << 0 << 0;
    QTest::newRow("all gone") << abc << QStringList() << 0 << 1 << 0 << 0;
    QTest::newRow("middle gone") << abc << QStringList{"a:A", "c:C"} << 0 << 1 << 0 << 0;
    // a and c are not next to each other, so they go as two removals.
    QTest::newRow("ends gone") << abc << QStringList{"b:B"} << 0 << 2 << 0 << 0;
    QTest::newRow("insert in the middle") << abc << QStringList{"a:A", "x:X", "b:B", "c:C"} << 1 << 0 << 0 << 0;
    QTest::newRow("renamed in place") << abc << QStringList{"a:A", "b:Bee", "c:C"} << 0 << 0 << 0 << 1;
    // b leaves its place and goes after c, one move, and its new name gives one dataChanged.
    QTest::newRow("renamed and moved") << abc << QStringList{"a:A", "c:C", "b:Zed"} << 0 << 0 << 1 << 1;
    // From a,b,c to c,b,a takes two moves: c to the front, then b ahead of a.
    QTest::newRow("reversed") << abc << QStringList{"c:C", "b:B", "a:A"} << 0 << 0 << 2 << 0;
    // d is inserted, b removed, c moved in front of a and renamed: one of each signal.
    QTest::newRow("everything") << abc << QStringList{"d:D", "c:Cee", "a:A"} << 1 << 1 << 1 << 1;
    // "Show all" and "Show fewer": the rows held stay the first rows.
    QTest::newRow("more behind the same rows, one renamed")
        << abc << QStringList{"a:A", "b:Bee", "c:C", "d:D", "e:E"} << 1 << 0 << 0 << 1;
    QTest::newRow("only the first rows left") << abc << QStringList{"a:A"} << 0 << 1 << 0 << 0;
    QTest::newRow("only the first rows left, renamed") << abc << QStringList{"a:Ay", "b:B"} << 0 << 1 << 0 << 1;
}

// The initial settle lets the repository's own delivery land before the tester and spies are
// attached, so only the apply calls below are measured.
void TestRecordKit::modelAppliesDeliveriesAsRowChanges()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    QFETCH(int, changed);
    RepositoryFixture f;
    QObject owner;
    RecordListModel<Garage> model(f.repo.watchGarages(&owner), [](const Garage &g) { return g.name; });
    settle(*f.db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Seeds the model with the before list; no spy is listening yet.
    model.apply(garages(before));
    QCOMPARE(shown(model), before);

    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.apply(garages(after));
    QCOMPARE(shown(model), after);
    QCOMPARE(inserts.size(), inserted);
    QCOMPARE(removals.size(), removed);
    QCOMPARE(moves.size(), moved);
    QCOMPARE(changes.size(), changed);
    // No case may fall back to a reset: every change must be told as row insertions, removals,
    // moves or data changes.
    QCOMPARE(resets.size(), 0);
}

// The watch has no owner object here, so the model follows it for the whole test.
void TestRecordKit::modelFollowsTheRepository()
{
    RepositoryFixture f;
    RecordListModel<Garage> model(f.repo.watchGarages(nullptr), [](const Garage &g) { return g.name; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Before the database has settled no delivery has arrived, so the model reports loading rather
    // than an empty list.
    QCOMPARE(model.state(), RecordListModelBase::State::loading);
    settle(*f.db);
    QCOMPARE(model.state(), RecordListModelBase::State::ready);
    QCOMPARE(model.rowCount(), 0);

    GarageDraft d;
    d.name = QStringLiteral("beta");
    // Passing std::nullopt as the second argument saves a new garage and the call returns its new
    // id.
    const QString beta = await(f.repo.saveGarage(d, std::nullopt));
    d.name = QStringLiteral("Alpha");
    const QString alpha = await(f.repo.saveGarage(d, std::nullopt));
    settle(*f.db);
    QCOMPARE(model.rowCount(), 2);
    // Rows come ordered by name, so "Alpha", saved second, is row 0 and "beta" row 1.
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Alpha"));
    QCOMPARE(model.rowOf(beta), std::optional<int>(1));

    d.name = QStringLiteral("Zulu");
    // Saving with alpha's id updates that record in place; renamed "Zulu" it moves after "beta"
    // while keeping the same id.
    await(f.repo.saveGarage(d, alpha));
    settle(*f.db);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("Zulu"));
    QCOMPARE(model.index(1).data(RecordListModelBase::IdRole).toString(), alpha);
    // Deleting beta leaves only the renamed Zulu.
    await(f.repo.deleteGarage(beta));
    settle(*f.db);
    QCOMPARE(model.rowCount(), 1);
}

// Each row makes one write straight through the repository or the database, and gives the garages
// expected afterwards plus the row signals the model should raise for it.
void TestRecordKit::modelTakesTheStoresOwnChanges_data()
{
    // Visits on the 1st, 2nd and 3rd of March at "G1", "G2", "G3", newest first; `write`
    // is "add <day> <garage>", "garage <day> <new garage>", "move <day> <new day>" or
    // "delete <day>".
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("changed");
    QTest::newRow("one added at the top") << "add 9 G9" << QStringList{"G9", "G3", "G2", "G1"} << 1 << 0 << 0;
    // Day 2 already has G2; the expected list puts the new Gx right after G2, above G1.
    QTest::newRow("one added between") << "add 2 Gx" << QStringList{"G3", "G2", "Gx", "G1"} << 1 << 0 << 0;
    QTest::newRow("one changed where it stands") << "garage 2 Grove" << QStringList{"G3", "Grove", "G1"} << 0 << 0 << 1;
    // Out and in again, as the store tells it, with no walk over the other rows.
    QTest::newRow("one moved by its date") << "move 1 8" << QStringList{"G1", "G3", "G2"} << 1 << 1 << 0;
    QTest::newRow("one deleted") << "delete 3" << QStringList{"G2", "G1"} << 0 << 1 << 0;
}

// Unlike the apply test, the changes here come from the store's own change reports, so the model
// must place each one where the store puts it.
void TestRecordKit::modelTakesTheStoresOwnChanges()
{
    QFETCH(QString, write);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, changed);
    RepositoryFixture f;
    const QString vehicle = await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")), std::nullopt));
    // Builds midnight UTC on the given March day, so the same day string always yields an equal
    // QDateTime and idOn can find a record by its date.
    const auto march = [](const QString &day) { return QDateTime(QDate(2026, 3, day.toInt()), QTime(0, 0), Qt::UTC); };
    const auto add = [&](const QString &day, const QString &garage) {
        ServiceRecordDraft d;
        d.date = march(day);
        d.garage = garage;
        await(f.repo.addServiceRecord(vehicle, d));
    };
    // Three visits, G1 on the 1st to G3 on the 3rd; newest first the model shows G3, G2, G1.
    for (int day = 1; day <= 3; ++day)
        add(QString::number(day), QStringLiteral("G%1").arg(day));
    QObject owner;
    RecordListModel<ServiceRecord> model(f.repo.watchServiceRecords(&owner, vehicle),
                                         [](const ServiceRecord &r) { return r.garage.value_or(QString()); });
    settle(*f.db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    // Looks up a record id by day in the model's current records, giving an empty string when no
    // record has that date.
    const auto idOn = [&](const QString &day) {
        for (const ServiceRecord &r : model.records())
            if (r.date == march(day))
                return r.id;
        return QString();
    };

    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const QStringList words = write.split(u' ');
    // The id is looked up before the write runs, since a move or delete changes what idOn would
    // find afterwards.
    const Condition that = equals(&ServiceRecord::id, idOn(words.value(1)));
    if (words[0] == QLatin1String("add"))
        add(words[1], words[2]);
    else if (words[0] == QLatin1String("garage"))
        await(f.db->update(f.db->serviceRecords(), ServiceRecordsCompanion().set(&ServiceRecord::garage, words[2]), that));
    else if (words[0] == QLatin1String("move"))
        await(f.db->update(f.db->serviceRecords(), ServiceRecordsCompanion().set(&ServiceRecord::date, march(words[2])), that));
    else
        await(f.repo.deleteServiceRecord(idOn(words[1])));
    settle(*f.db);
    QStringList garages;
    for (const ServiceRecord &r : model.records())
        garages << r.garage.value_or(QString());
    QCOMPARE(garages, after);
    QCOMPARE(inserts.size(), inserted);
    QCOMPARE(removals.size(), removed);
    QCOMPARE(moves.size(), 0);
    QCOMPARE(changes.size(), changed);
}

// The proxy sorts by display text without regard to case, and filters on that text the same way.
void TestRecordKit::sortProxyOrdersIgnoringCase()
{
    RepositoryFixture f;
    QObject owner;
    RecordListModel<Garage> model(f.repo.watchGarages(&owner), [](const Garage &g) { return g.name; });
    settle(*f.db);
    RecordSortProxy proxy(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.apply(garages({"1:beta", "2:Alpha", "3:alpha", "4:Charlie"}));
    // Ascending: Alpha and alpha compare equal and keep the delivered order 2 then 3, before beta
    // and Charlie.
    QCOMPARE(shown(proxy), (QStringList{"2:Alpha", "3:alpha", "1:beta", "4:Charlie"}));
    proxy.sort(0, Qt::DescendingOrder);
    // Equal keys keep the delivered order either way.
    QCOMPARE(shown(proxy), (QStringList{"4:Charlie", "1:beta", "2:Alpha", "3:alpha"}));
    // The filter matches case-insensitively: "ALP" keeps Alpha and alpha and hides the rest.
    proxy.setFilterFixedString(QStringLiteral("ALP"));
    QCOMPARE(shown(proxy), (QStringList{"2:Alpha", "3:alpha"}));
    model.apply(garages({"1:beta", "2:Alpha", "3:alpha", "4:Charlie", "5:Alpine"}));
    // A newly delivered Alpine passes the filter and, still in descending order, sorts above both
    // Alphas.
    QCOMPARE(shown(proxy), (QStringList{"5:Alpine", "2:Alpha", "3:alpha"}));
    // Alpine is the fifth garage delivered, so proxy row 0 maps back to source row 4.
    QCOMPARE(proxy.sourceRow(0), 4);
}

// The scaffold switches between loading, empty and body pages from the model's state and row
// count, while the card list builds one RecordCard per row from the factory.
void TestRecordKit::scaffoldFollowsTheModel()
{
    RepositoryFixture f;
    QObject owner;
    auto *model = new RecordListModel<Garage>(f.repo.watchGarages(&owner), [](const Garage &g) { return g.name; });
    auto *cards = new CardList(model, [model](int row) { return new RecordCard(QStringLiteral("build_circle"), model->at(row).name); });
    ListScaffold scaffold(model, cards, QStringLiteral("No garages."));
    // Parenting the model to the scaffold means the scaffold's destruction releases the model,
    // and, as the cards list goes to the scaffold too, neither leaks.
    model->setParent(&scaffold);
    QCOMPARE(scaffold.page(), ListScaffold::Page::loading);
    settle(*f.db);
    QCOMPARE(scaffold.page(), ListScaffold::Page::empty);
    QCOMPARE(scaffold.emptyLabel()->text(), QStringLiteral("No garages."));

    model->apply(garages({"a:A", "c:C"}));
    QCOMPARE(scaffold.page(), ListScaffold::Page::body);
    QCOMPARE(cardTitles(*cards), (QStringList{"A", "C"}));
    // C's card at row 1; after B is inserted before it, the same widget must be at row 2, showing
    // an insertion does not rebuild later cards.
    QWidget *kept = cards->card(1);
    model->apply(garages({"a:A", "b:B", "c:C"}));
    QCOMPARE(cardTitles(*cards), (QStringList{"A", "B", "C"}));
    QCOMPARE(cards->card(2), kept); // an untouched row keeps its card
    model->apply(garages({"c:Cee", "a:A"}));
    QCOMPARE(cardTitles(*cards), (QStringList{"Cee", "A"}));
    // An empty delivery sends the scaffold back to the empty page, not to loading.
    model->apply({});
    QCOMPARE(scaffold.page(), ListScaffold::Page::empty);
}

// The watch's query throws, so its first delivery is a failure rather than a list.
void TestRecordKit::scaffoldShowsAFailedRead()
{
    RepositoryFixture f;
    QObject owner;
    auto *watch = f.db->watchQuery<std::vector<Garage>>(&owner, {QStringLiteral("garages")},
                                                        [](Session &) -> std::vector<Garage> {
                                                            throw UserError(QStringLiteral("The disk is not there."));
                                                        });
    RecordListModel<Garage> model(watch, [](const Garage &g) { return g.name; });
    ListScaffold scaffold(&model, new QWidget, QStringLiteral("None."));
    settle(*f.db);
    QCOMPARE(scaffold.page(), ListScaffold::Page::error);
    // The message is the thrown text after "Error: ", and the label shows it as plain text so
    // markup in an error is never rendered.
    QCOMPARE(scaffold.errorLabel()->text(), QStringLiteral("Error: The disk is not there."));
    QCOMPARE(scaffold.errorLabel()->textFormat(), Qt::PlainText);
}

// With holdBack set the fake clipboard keeps the copy pending until finishPending, which lets the
// test see that the copied notice waits for the clipboard to finish.
void TestRecordKit::cardCopiesThroughTheClipboard()
{
    QWidget window;
    window.resize(600, 400);
    FakeClipboard clipboard;
    clipboard.holdBack = true;
    auto *card = new RecordCard(QStringLiteral("build_circle"), QStringLiteral("Main Street Motors"), &window);
    // The options' first member is the clipboard; only lines given one get a copy button.
    card->addLine(QStringLiteral("phone"), QStringLiteral("01234 567890"), {&clipboard, std::nullopt, {}, {}, std::nullopt, {}});
    card->addLine(QStringLiteral("place"), QStringLiteral("1 Main Street"));
    // A line that is blank after trimming, or absent, is not added and addLine returns null.
    QVERIFY(!card->addLine(QStringLiteral("notes"), QStringLiteral("   ")));
    QVERIFY(!card->addLine(QStringLiteral("notes"), std::nullopt));
    window.show();
    QCOMPARE(card->lines(), (QStringList{"01234 567890", "1 Main Street"}));
    // The address line was added without a clipboard, so it has no copy button.
    QVERIFY(!card->copyButton(1));

    QTest::mouseClick(card->copyButton(0), Qt::LeftButton);
    QCOMPARE(clipboard.texts, QStringList{"01234 567890"});
    QCOMPARE(noticeText(&window), QString()); // not until the clipboard has it
    clipboard.finishPending();
    QTRY_COMPARE(noticeText(&window), QStringLiteral("Copied 01234 567890"));

    // Clears the first notice so the failure notice below is the one shown, not one queued behind
    // it.
    NoticeHost::of(&window)->dismissCurrent();
    clipboard.holdBack = false;
    clipboard.failWith = QStringLiteral("The clipboard is busy.");
    QTest::mouseClick(card->copyButton(0), Qt::LeftButton);
    QTRY_COMPARE(noticeText(&window), QStringLiteral("Could not copy: The clipboard is busy."));
}

// Each row gives the text and the web and mail URLs expected from it, fully encoded, with an empty
// string where no link may be made.
void TestRecordKit::cardLinksOnlySafeAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("mail");
    QTest::newRow("https") << "https://example.com/a" << "https://example.com/a" << "";
    // The scheme is matched without regard to case and comes back lower-case.
    QTest::newRow("http") << "HTTP://example.com" << "http://example.com" << "";
    QTest::newRow("bare host") << "example.co.uk" << "https://example.co.uk" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "" << "";
    QTest::newRow("no host") << "https://" << "" << "";
    QTest::newRow("spaces inside") << "example .com" << "" << "";
    // The surrounding spaces are trimmed before the address becomes a mailto link.
    QTest::newRow("mail") << " a@b.co " << "" << "mailto:a@b.co";
    // The question mark is percent-encoded as %3F, so the rest stays part of the address instead
    // of becoming a query.
    QTest::newRow("mail with a query") << "a@b.co?attach=/etc/passwd" << "" << "mailto:a@b.co%3Fattach=/etc/passwd";
    // With no dot after the @ the text is not taken as an address.
    QTest::newRow("not mail") << "a@b" << "" << "";
    // The @ before the real host means no web link is made; the mail check still accepts the whole
    // text as an address.
    QTest::newRow("someone else's host") << "https://bank.example@evil.example" << ""
                                         << "mailto:https://bank.example@evil.example";
}

// Checks webLink and mailLink directly, then that a card line given the web URL shows an open
// button only when there is one, and that clicking it hands exactly that URL to the opener.
void TestRecordKit::cardLinksOnlySafeAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, web);
    QFETCH(QString, mail);
    const std::optional<QUrl> webUrl = webLink(text);
    QCOMPARE(webUrl ? webUrl->toString(QUrl::FullyEncoded) : QString(), web);
    const std::optional<QUrl> mailUrl = mailLink(text);
    QCOMPARE(mailUrl ? mailUrl->toString(QUrl::FullyEncoded) : QString(), mail);

    QList<QUrl> opened;
    RecordCard card(QStringLiteral("public"), QStringLiteral("Garage"));
    card.addLine(QStringLiteral("public"), text,
                 {nullptr, webUrl, [&opened](const QUrl &url) {
                      opened.append(url);
                      return true;
                  }, {}, std::nullopt, {}});
    QCOMPARE(card.openButton(0) != nullptr, webUrl.has_value());
    if (card.openButton(0)) {
        card.show();
        QTest::mouseClick(card.openButton(0), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{*webUrl});
    }
}

// Titles and lines are shown as plain text, so markup in a garage name or note appears literally.
void TestRecordKit::cardTextIsPlain()
{
    RecordCard card(QStringLiteral("build_circle"), QStringLiteral("<b>Bold</b> & Co"));
    QLabel *line = card.addLine(QStringLiteral("notes"), QStringLiteral("<a href='x'>x</a>"));
    QCOMPARE(card.titleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(line->textFormat(), Qt::PlainText);

    QSignalSpy activated(&card, &RecordCard::activated);
    QSignalSpy deleting(&card, &RecordCard::deleteRequested);
    card.show();
    // Return and a click each emit activated, and Delete emits deleteRequested, giving two and
    // one.
    QTest::keyClick(&card, Qt::Key_Return);
    QTest::keyClick(&card, Qt::Key_Delete);
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(deleting.size(), 1);
}

// For both kinds of picked field: Space, Return and keypad Enter open either kind, F4 and Alt+Down
// only the list kind, and a plain Down or a letter opens neither.
void TestRecordKit::aPickedFieldOpensOnItsKeys_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    for (const bool list : {false, true}) {
        const char *kind = list ? "list" : "screen";
        QTest::addRow("%s Space", kind) << list << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::addRow("%s Return", kind) << list << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::addRow("%s Enter", kind) << list << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::addRow("%s F4", kind) << list << int(Qt::Key_F4) << int(Qt::NoModifier) << list;
        QTest::addRow("%s Alt+Down", kind) << list << int(Qt::Key_Down) << int(Qt::AltModifier) << list;
        QTest::addRow("%s Down", kind) << list << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
        QTest::addRow("%s a letter", kind) << list << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
}

// A field set up by openOnTap is read-only and opens its picker through the callback instead of
// taking typing.
void TestRecordKit::aPickedFieldOpensOnItsKeys()
{
    QFETCH(bool, list);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    QLineEdit *line = lineEditor(QStringLiteral("Ford"));
    // The editor has no parent, so the unique_ptr deletes it when the test ends.
    const std::unique_ptr<QLineEdit> owner(line);
    int opened = 0;
    openOnTap(line, list ? Opens::list : Opens::screen, [&opened] { ++opened; });
    QSignalSpy sent(line, &QLineEdit::returnPressed);
    line->show();
    QVERIFY(QTest::qWaitForWindowExposed(line));

    QTest::keyClick(line, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(opened, opens ? 1 : 0);
    // Enter opens rather than sending the form, and nothing is typed in.
    QCOMPARE(sent.count(), 0);
    QCOMPARE(line->text(), QStringLiteral("Ford"));
    QVERIFY(line->isReadOnly());
    // A click opens either kind, so the count goes up by one whatever the key did.
    QTest::mouseClick(line, Qt::LeftButton);
    QCOMPARE(opened, opens ? 2 : 1);
}

// FormCheck runs the checks of the fields in the order they were added, gives back those that
// failed, and focuses the first of them, scrolling the area to bring it into view.
void TestRecordKit::formCheckGivesFailingFieldsInOrder()
{
    QScrollArea scroll;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *name = lineEditor();
    auto *email = lineEditor();
    auto *other = lineEditor();
    FormCheck form;
    FormField *nameField = form.add(new FormField(QStringLiteral("Name"), name, FormField::required));
    // requiredText treats a value of only spaces as empty, so "   " below fails with "Required".
    nameField->setCheck([name] { return requiredText(name->text()); });
    layout->addWidget(nameField);
    // The 2000 pixel gap pushes the email field below the 300 pixel tall view, so focusing it must
    // scroll.
    layout->addSpacing(2000);
    FormField *emailField = form.add(new FormField(QStringLiteral("Email"), email));
    emailField->setCheck([email]() -> std::optional<QString> {
        if (email->text() == QLatin1String("bad"))
            return QStringLiteral("Enter an email address");
        return std::nullopt;
    });
    layout->addWidget(emailField);
    // The Other field has no check, so it never appears among the failures.
    layout->addWidget(form.add(new FormField(QStringLiteral("Other"), other)));
    scroll.setWidget(content);
    scroll.setWidgetResizable(true);
    scroll.resize(400, 300);
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));

    // A required field's label gains " *", while the editor's accessible name keeps the bare label
    // text.
    QCOMPARE(nameField->label()->text(), QStringLiteral("Name *"));
    QCOMPARE(name->accessibleName(), QStringLiteral("Name"));
    QVERIFY(!nameField->messageLabel()->isVisible());

    name->setText(QStringLiteral("   "));
    email->setText(QStringLiteral("bad"));
    QCOMPARE(form.run(), (QList<FormField *>{nameField, emailField}));
    QCOMPARE(nameField->message(), QStringLiteral("Required"));
    QCOMPARE(emailField->message(), QStringLiteral("Enter an email address"));
    QTRY_VERIFY(name->hasFocus());

    name->setText(QStringLiteral("Ann"));
    QCOMPARE(form.run(), QList<FormField *>{emailField});
    // A field that now passes has its message cleared on the next run.
    QCOMPARE(nameField->message(), QString());
    QTRY_VERIFY(email->hasFocus());
    QVERIFY(scroll.verticalScrollBar()->value() > 1000); // scrolled down to it
}

// Five 100 by 30 chips with 8 pixel spacing: three fit in 330 pixels since 100+8+100+8+100 is 316,
// but a fourth would need 424.
void TestRecordKit::flowLayoutWraps()
{
    QWidget box;
    auto *flow = new FlowLayout(8, &box);
    QList<QPushButton *> chips;
    for (int i = 0; i < 5; ++i) {
        auto *chip = new QPushButton;
        chip->setFixedSize(100, 30);
        flow->addWidget(chip);
        chips.append(chip);
    }
    // At 600 all five fit in one row: 5 times 100 plus 4 times 8 is 532.
    QCOMPARE(flow->heightForWidth(600), 30);
    QCOMPARE(flow->heightForWidth(330), 30 + 8 + 30); // three in a row, then two
    // At 50 no chip fits beside another, so each gets its own row: 5 rows of 30 plus 4 gaps of 8
    // is 182.
    QCOMPARE(flow->heightForWidth(50), 5 * 30 + 4 * 8);
    flow->setGeometry(QRect(0, 0, 330, 68));
    // The third chip starts after two chips and two gaps: 2 times (100+8) is 216.
    QCOMPARE(chips.at(2)->geometry().topLeft(), QPoint(216, 0));
    // The fourth chip opens the second row, one row height plus one gap down: 30+8 is 38.
    QCOMPARE(chips.at(3)->geometry().topLeft(), QPoint(0, 38));
    // clear removes every item, leaving a layout with no height at any width.
    flow->clear();
    QCOMPARE(flow->count(), 0);
    QCOMPARE(flow->heightForWidth(600), 0);
}

// RowWidgets makes one widget per model row into the given layout, building the first batchRows
// rows at once and the rest on later turns of the event loop, and emits completed once all rows
// have widgets.
void TestRecordKit::rowWidgetsMakeALongListABatchAtATime()
{
    // A model built from only the display function, with no watch, so the test delivers lists
    // itself.
    RecordListModel<Garage> model([](const Garage &g) { return g.name; });
    QWidget holder;
    auto *column = new QVBoxLayout(&holder);
    int madeCount = 0;
    RowWidgets rows(&model, [&](int row) {
        ++madeCount;
        auto *label = new QLabel(model.at(row).name);
        label->setObjectName(model.at(row).id);
        return label;
    }, column, &holder);
    QSignalSpy completed(&rows, &RowWidgets::completed);
    QStringList items;
    // Two full batches and ten more rows, enough that building must spread over several turns.
    for (int i = 0; i < RowWidgets::batchRows * 2 + 10; ++i)
        items << QStringLiteral("g%1:Garage %1").arg(i);
    // A list still being built (not on screen): the first batch at once, the rest in the
    // following turns of the event loop.
    model.deliver(garages(items));
    // Every row is counted at once, but only the first batch has widgets yet; the next row's
    // widget is still null.
    QCOMPARE(rows.count(), int(items.size()));
    QCOMPARE(madeCount, RowWidgets::batchRows);
    QVERIFY(rows.widget(RowWidgets::batchRows - 1));
    QVERIFY(!rows.widget(RowWidgets::batchRows));
    QVERIFY(!rows.isComplete());
    holder.show();
    // Showing the holder lets the event loop run the remaining batches.
    QTRY_VERIFY(rows.isComplete());
    QCOMPARE(completed.size(), 1);
    QCOMPARE(madeCount, int(items.size()));
    for (int row = 0; row < rows.count(); ++row) {
        // Layout positions must match row order for every row.
        QCOMPARE(column->itemAt(row)->widget(), rows.widget(row));
        QVERIFY(rows.widget(row)->isVisible());
    }

    // A row that comes in front of the others is made on its own; the rest stay.
    QWidget *second = rows.widget(0);
    // One row in front: only it is made, and the old first widget moves to row 1.
    items.prepend(QStringLiteral("n:New"));
    model.deliver(garages(items));
    QCOMPARE(madeCount, int(items.size()));
    QCOMPARE(rows.widget(1), second);
    QCOMPARE(column->itemAt(0)->widget()->objectName(), QStringLiteral("n"));
    QVERIFY(rows.widget(0)->isVisible());

    // A removal and an insertion further down in one delivery: the new row lands in its
    // place, not one off for the row still waiting to be deleted.
    items.removeAt(2);
    items.insert(5, QStringLiteral("m:Middle"));
    model.deliver(garages(items));
    for (int row = 0; row < rows.count(); ++row)
        QCOMPARE(column->itemAt(row)->widget(), rows.widget(row));
    QCOMPARE(rows.widget(5)->objectName(), QStringLiteral("m"));

    // Several rows into the list on screen come from the next turn, so that the delivery
    // bringing them returns at once; the rows around them stay.
    const int before = madeCount;
    QWidget *first = rows.widget(0);
    items.insert(1, QStringLiteral("a:Added one"));
    items.insert(2, QStringLiteral("b:Added two"));
    model.deliver(garages(items));
    QCOMPARE(madeCount, before);
    // The inserted rows have no widgets until the next turn, so row 1 is null and the rows are not
    // complete.
    QVERIFY(!rows.widget(1));
    QVERIFY(!rows.isComplete());
    QTRY_VERIFY(rows.isComplete());
    // Completing the late rows raises completed a second time.
    QCOMPARE(completed.size(), 2);
    QCOMPARE(madeCount, before + 2);
    QCOMPARE(rows.widget(0), first);
    QCOMPARE(rows.widget(2)->objectName(), QStringLiteral("b"));
    QVERIFY(rows.widget(1)->isVisible());
    for (int row = 0; row < rows.count(); ++row)
        QCOMPARE(column->itemAt(row)->widget(), rows.widget(row));
}

// pushForResult resolves with the value given to finish, and with an empty optional when the
// screen is left any other way, whether popped directly or removed from under another screen.
void TestRecordKit::navigatorHandsBackTheResult()
{
    RecordScreenFixture f;
    auto *saving = new QWidget;
    QFuture<std::optional<QString>> saved = Navigator::pushForResult(f.home, saving);
    QCOMPARE(f.stack->top(), saving);
    // Finishing both delivers the id and pops the screen, so home is on top again.
    Navigator::finish(saving, QStringLiteral("id-1"));
    QCOMPARE(await(saved), std::optional<QString>(QStringLiteral("id-1")));
    QCOMPARE(f.stack->top(), f.home);

    auto *leaving = new QWidget;
    QFuture<std::optional<QString>> left = Navigator::pushForResult(f.home, leaving);
    QVERIFY(f.stack->goBack());
    QCOMPARE(await(left), std::optional<QString>());

    auto *under = new QWidget;
    QFuture<std::optional<QString>> covered = Navigator::pushForResult(f.home, under);
    // Another screen is pushed over the awaited one, and popToFirst removes both.
    Navigator::push(under, new QWidget);
    f.stack->popToFirst();
    QCOMPARE(await(covered), std::optional<QString>());
}

// The same check runs whether the pending save succeeds or fails.
void TestRecordKit::aFormClosedWhileSavingIsNeverTouched_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("saved") << false;
    QTest::newRow("save failed") << true;
}

// A form whose save is still running is closed and deleted; when the save answer arrives later,
// the form's waiting code must not reach the deleted form.
void TestRecordKit::aFormClosedWhileSavingIsNeverTouched()
{
    QFETCH(bool, fails);
    RecordScreenFixture f;
    const OnceAnswer<QString> saved;
    QPointer<PendingForm> form = new PendingForm(saved.future());
    QFuture<std::optional<QString>> handedBack = Navigator::pushForResult(f.home, form);
    form->submit();
    // The submit has started the save and is waiting on the test's answer.
    QVERIFY(form->isSaving());
    // The lock closes every screen while the save is on its way.
    f.stack->popToFirst();
    delete form.data();
    QVERIFY(!form);
    // Closed without finish, the navigator hands back an empty optional.
    QCOMPARE(await(handedBack), std::optional<QString>());
    // Bound after the form's own wait: once it has the answer, the form's coroutine has too.
    QObject witness;
    bool witnessed = false;
    // The witness's callbacks run after the deleted form's own wait has had the answer, whether it
    // succeeded or failed.
    bindResult(
        &witness, saved.future(), [&witnessed](const QString &) { witnessed = true; },
        [&witnessed](const std::exception &) { witnessed = true; });
    if (fails)
        saved.fail(std::make_exception_ptr(UserError(QStringLiteral("The disk is full."))));
    else
        saved.answer(QStringLiteral("id-1"));
    // The form's own coroutine ends without reaching it (AddressSanitizer catches a use
    // after its end), and the stack under it is as the lock left it.
    QTRY_VERIFY(witnessed);
    QCOMPARE(f.stack->top(), f.home);
}

// NoticeHost shows one notice at a time and queues the rest, moving to the next on dismissal or
// when its timer runs out.
void TestRecordKit::noticesWaitTheirTurn()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    NoticeHost *host = NoticeHost::of(&window);
    // Any child of the window finds the same host as the window.
    QCOMPARE(NoticeHost::of(new QLabel(&window)), host);
    host->post(QStringLiteral("First"));
    host->post(QStringLiteral("Second"));
    QCOMPARE(noticeText(&window), QStringLiteral("First"));
    // First is on screen, so only Second is counted as waiting.
    QCOMPARE(host->waiting(), 1);
    host->dismissCurrent();
    QCOMPARE(noticeText(&window), QStringLiteral("Second"));
    QCOMPARE(Notice::of(&window)->text(), QStringLiteral("Second"));

    // Its time over, the next one shows on its own.
    host->post(QStringLiteral("Third"));
    QCOMPARE(noticeText(&window), QStringLiteral("Second"));
    // Starting the timer with 1 ms makes the current notice's time run out almost at once.
    host->timer()->start(1);
    QTRY_COMPARE(noticeText(&window), QStringLiteral("Third"));
    host->timer()->start(1);
    // When the last notice's time ends with nothing queued, no notice is current.
    QTRY_COMPARE(host->current(), QString());
}

// firstDelivery resolves with a watch's first result, and fails if the watch's owner is deleted
// before anything is delivered.
void TestRecordKit::firstDeliveryOfAGoneWatchFails()
{
    RepositoryFixture f;
    GarageDraft d;
    d.name = QStringLiteral("One");
    await(f.repo.saveGarage(d, std::nullopt));
    auto *owner = new QObject;
    QFuture<std::vector<Garage>> once = firstDelivery(f.repo.watchGarages(owner));
    // One garage was saved, so the first delivery holds one.
    QCOMPARE(await(once).size(), std::size_t(1));

    QFuture<std::vector<Garage>> never = firstDelivery(f.repo.watchGarages(owner));
    // The owner is deleted before any settle, so this watch never delivers.
    delete owner;
    QVERIFY(!failureOf(never).isEmpty());
}

// Each row names one editor kind to compare against a plain line editor.
void TestRecordKit::formEditorsAreAsTallAsEachOther_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("money") << QStringLiteral("money");
    QTest::newRow("digits") << QStringLiteral("digits");
    QTest::newRow("drop-down") << QStringLiteral("choice");
}

// One after the other in a form, a money field, a digits field and a drop-down are as tall
// as a plain one-line field, and their text has the same room above and below.
void TestRecordKit::formEditorsAreAsTallAsEachOther()
{
    QFETCH(QString, kind);
    // The app theme is applied first, since it sets the sizes and margins being compared.
    applyTheme(buildAppTheme());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *line = lineEditor(QStringLiteral("Focus"));
    const auto make = [&kind]() -> QWidget * {
        if (kind == QLatin1String("money"))
            return moneyEditor(QStringLiteral("12.50"), QStringLiteral("£"));
        if (kind == QLatin1String("digits"))
            return digitsEditor(QStringLiteral("2019"));
        return choiceEditor({QStringLiteral("Petrol")}, QStringLiteral("Petrol"));
    };
    QWidget *other = make();
    layout->addWidget(line);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(other->height(), line->height());
    // Text margins are compared only when the editor is a QLineEdit; for other editors only the
    // height is checked.
    if (auto *edit = qobject_cast<QLineEdit *>(other)) {
        QCOMPARE(edit->textMargins().top(), line->textMargins().top());
        QCOMPARE(edit->textMargins().bottom(), line->textMargins().bottom());
    }
}

QTEST_MAIN(TestRecordKit)
#include "tst_record_kit.moc"
