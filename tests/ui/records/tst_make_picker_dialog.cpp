#include "records/make_filter.h"
#include "support/await.h"
#include "ui/records/make_picker_dialog.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace peld;

class TestMakePickerDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void filterPutsStartsBeforeContains_data();
    void filterPutsStartsBeforeContains();
    void opensWithEveryMakeAndTheCurrentOneSelected_data();
    void opensWithEveryMakeAndTheCurrentOneSelected();
    void typingFilters();
    void pickingGivesTheMake_data();
    void pickingGivesTheMake();

private:
    MakePickerDialog *openPicker(const QString &current, QFuture<std::optional<QString>> &answer);

    std::unique_ptr<QWidget> form;
    const QStringList makes{"Alfa Romeo", "BMW", "Rolls-Royce", "Rover", "Škoda"};
};

void TestMakePickerDialog::init()
{
    form = std::make_unique<QWidget>();
    form->resize(800, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestMakePickerDialog::cleanup() { form.reset(); }

MakePickerDialog *TestMakePickerDialog::openPicker(const QString &current, QFuture<std::optional<QString>> &answer)
{
    answer = showMakePicker(form.get(), current, makes);
    return form->findChild<MakePickerDialog *>();
}

void TestMakePickerDialog::filterPutsStartsBeforeContains_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("ro") << "ro" << QStringList{"Rolls-Royce", "Rover", "Alfa Romeo"};
    QTest::newRow("case and spaces ignored") << "  RO " << QStringList{"Rolls-Royce", "Rover", "Alfa Romeo"};
    QTest::newRow("spaces only") << "   " << QStringList{"Alfa Romeo", "BMW", "Rolls-Royce", "Rover", "Škoda"};
    QTest::newRow("accented") << "šk" << QStringList{"Škoda"};
    QTest::newRow("inside only") << "oy" << QStringList{"Rolls-Royce"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestMakePickerDialog::filterPutsStartsBeforeContains()
{
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    QCOMPARE(filterMakes(makes, search), shown);
}

void TestMakePickerDialog::opensWithEveryMakeAndTheCurrentOneSelected_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected");
    QTest::newRow("exact") << "Rover" << "Rover";
    QTest::newRow("other case with spaces") << "  bmw " << "BMW";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("not offered") << "Acme" << "";
}

void TestMakePickerDialog::opensWithEveryMakeAndTheCurrentOneSelected()
{
    QFETCH(QString, current);
    QFETCH(QString, selected);
    QFuture<std::optional<QString>> answer;
    MakePickerDialog *picker = openPicker(current, answer);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QCOMPARE(picker->windowTitle(), QStringLiteral("Choose a make"));
    QCOMPARE(picker->shownMakes(), makes);
    QTRY_VERIFY(picker->searchField()->hasFocus());
    QCOMPARE(picker->searchField()->placeholderText(), QStringLiteral("Type to search"));
    QCOMPARE(picker->list()->currentIndex().data().toString(), selected);
    picker->reject();
    QCOMPARE(test::await(answer), std::nullopt);
}

void TestMakePickerDialog::typingFilters()
{
    QFuture<std::optional<QString>> answer;
    MakePickerDialog *picker = openPicker(QStringLiteral("Alfa Romeo"), answer);
    QTest::keyClicks(picker->searchField(), QStringLiteral("ro"));
    QCOMPARE(picker->shownMakes(), (QStringList{"Rolls-Royce", "Rover", "Alfa Romeo"}));
    QCOMPARE(picker->list()->currentIndex().data().toString(), QStringLiteral("Alfa Romeo"));
    QVERIFY(!picker->showsNoMatch());
    QTest::keyClicks(picker->searchField(), QStringLiteral("xyz"));
    QVERIFY(picker->showsNoMatch());
    QCOMPARE(picker->shownMakes(), QStringList{});
    picker->searchField()->clear();
    QCOMPARE(picker->shownMakes(), makes);
    picker->reject();
    test::await(answer);
}

void TestMakePickerDialog::pickingGivesTheMake_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("chosen"); // nothing for no answer
    QTest::newRow("click a row") << "click" << QVariant("Rolls-Royce");
    QTest::newRow("down and enter") << "keys" << QVariant("Rover");
    QTest::newRow("tab into the list, then down") << "tab" << QVariant("Rover");
    QTest::newRow("escape") << "escape" << QVariant();
    QTest::newRow("cancel") << "cancel" << QVariant();
    QTest::newRow("caller gone") << "gone" << QVariant();
}

void TestMakePickerDialog::pickingGivesTheMake()
{
    QFETCH(QString, how);
    QFETCH(QVariant, chosen);
    QFuture<std::optional<QString>> answer;
    MakePickerDialog *picker = openPicker(QStringLiteral("BMW"), answer);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QTest::keyClicks(picker->searchField(), QStringLiteral("ro"));
    if (how == QLatin1String("click")) {
        QListView *list = picker->list();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else if (how == QLatin1String("keys")) {
        QTest::keyClick(picker->searchField(), Qt::Key_Down);
        QTest::keyClick(picker->searchField(), Qt::Key_Down);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
    } else if (how == QLatin1String("tab")) {
        // Tab from the search reaches the list on its first make (BMW is not shown), the
        // row a screen reader says as the list is entered; the keys move and choose there.
        QTRY_VERIFY(picker->searchField()->hasFocus());
        QTest::keyClick(picker->searchField(), Qt::Key_Tab);
        QTRY_VERIFY(picker->list()->hasFocus());
        QCOMPARE(picker->list()->currentIndex().data().toString(), QStringLiteral("Rolls-Royce"));
        QTest::keyClick(picker->list(), Qt::Key_Down);
        QTest::keyClick(picker->list(), Qt::Key_Return);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
    } else if (how == QLatin1String("cancel")) {
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    } else {
        form.reset();
    }
    const std::optional<QString> answered = test::await(answer);
    QCOMPARE(answered.has_value(), chosen.isValid());
    if (answered)
        QCOMPARE(*answered, chosen.toString());
}

QTEST_MAIN(TestMakePickerDialog)
#include "tst_make_picker_dialog.moc"
