#include "ui/common/dialog_save_location_picker.h"

#include "core/settings_store.h"
#include "frame/preferences/last_folders.h"
#include "support/await.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

namespace {

QFileDialog *openPicker()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestDialogSaveLocationPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTheProposedNameAndOneType();
    void answersThePathOrNothing_data();
    void answersThePathOrNothing();
    void startsWhereThatKindWasLastSaved();
};

void TestDialogSaveLocationPicker::offersTheProposedNameAndOneType()
{
    DialogSaveLocationPicker picker;
    QFuture<std::optional<QString>> answer =
        picker.chooseSaveLocation(nullptr, {QStringLiteral("PELD-fuel-20261214.csv"), QStringLiteral("CSV"),
                                            QStringLiteral("csv")});
    QTRY_VERIFY(openPicker());
    QFileDialog *dialog = openPicker();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
    QVERIFY(!dialog->selectedFiles().isEmpty());
    QCOMPARE(QFileInfo(dialog->selectedFiles().front()).fileName(), QStringLiteral("PELD-fuel-20261214.csv"));
    QVERIFY(!answer.isFinished());
    dialog->reject();
    QCOMPARE(await(answer), std::optional<QString>());
}

void TestDialogSaveLocationPicker::answersThePathOrNothing_data()
{
    QTest::addColumn<int>("how"); // 0 accept, 1 cancel, 2 destroyed (the lock closed it)
    QTest::newRow("saved") << 0;
    QTest::newRow("cancelled") << 1;
    QTest::newRow("closed by the lock") << 2;
}

void TestDialogSaveLocationPicker::answersThePathOrNothing()
{
    QFETCH(int, how);
    QTemporaryDir dir;
    DialogSaveLocationPicker picker;
    QFuture<std::optional<QString>> answer = picker.chooseSaveLocation(
        nullptr, {QStringLiteral("PELD-due-dates-20261214.ics"), QStringLiteral("ICS"), QStringLiteral("ics")});
    QTRY_VERIFY(openPicker());
    QFileDialog *dialog = openPicker();
    const QString path = dir.filePath(QStringLiteral("mine.ics"));
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    if (how == 0)
        QMetaObject::invokeMethod(dialog, "accept");
    else if (how == 1)
        dialog->reject();
    else
        delete dialog;
    const std::optional<QString> chosen = await(answer);
    if (how == 0)
        QCOMPARE(chosen, std::optional<QString>(path));
    else
        QCOMPARE(chosen, std::optional<QString>());
    QTRY_VERIFY(!openPicker());
}

void TestDialogSaveLocationPicker::startsWhereThatKindWasLastSaved()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("documents")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sheets")));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    const QString sheets = dir.filePath(QStringLiteral("sheets"));
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    LastFolders folders(documents, &store);
    DialogSaveLocationPicker picker(&folders);
    const SaveRequest csv{QStringLiteral("PELD-fuel-20261214.csv"), QStringLiteral("CSV"), QStringLiteral("csv")};

    // At first the documents folder, with the proposed name.
    QFuture<std::optional<QString>> answer = picker.chooseSaveLocation(nullptr, csv);
    QTRY_VERIFY(openPicker());
    QFileDialog *dialog = openPicker();
    QCOMPARE(dialog->directory().absolutePath(), documents);
    const QString path = QDir(sheets).filePath(QStringLiteral("fuel.csv"));
    dialog->setDirectory(sheets);
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
    QCOMPARE(await(answer), std::optional<QString>(path));
    QTRY_VERIFY(!openPicker());

    // The next spreadsheet starts where that one went; a calendar still in the documents.
    for (const auto &[request, folder] :
         {std::pair{csv, sheets},
          std::pair{SaveRequest{QStringLiteral("PELD-due-dates-20261214.ics"), QStringLiteral("ICS"),
                                QStringLiteral("ics")},
                    documents}}) {
        answer = picker.chooseSaveLocation(nullptr, request);
        QTRY_VERIFY(openPicker());
        dialog = openPicker();
        QCOMPARE(dialog->directory().absolutePath(), folder);
        QCOMPARE(QFileInfo(dialog->selectedFiles().front()).fileName(), request.proposedName);
        dialog->reject();
        QCOMPARE(await(answer), std::optional<QString>());
        QTRY_VERIFY(!openPicker());
    }
}

QTEST_MAIN(TestDialogSaveLocationPicker)
#include "tst_dialog_save_location_picker.moc"
