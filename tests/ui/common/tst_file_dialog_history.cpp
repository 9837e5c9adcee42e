// Where Qt's file dialog keeps the folders it visited: in the folder PELD gives it, the
// owner's alone, and never in the configuration folder every program shares.

#include "ui/common/file_dialog_history.h"

#include "support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace peld;

namespace {

// The shared configuration folder of this test: set before anything asks for it.
QTemporaryDir *sharedConfiguration()
{
    static QTemporaryDir folder;
    return &folder;
}

QFileDevice::Permissions othersRights(const QString &path)
{
    return QFile::permissions(path)
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

class TestFileDialogHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHistoryIsKeptOwnerOnlyInThePeldFolder_data();
    void theHistoryIsKeptOwnerOnlyInThePeldFolder();
};

void TestFileDialogHistory::theHistoryIsKeptOwnerOnlyInThePeldFolder_data()
{
    QTest::addColumn<bool>("leftOpen"); // an earlier version left the file readable by others
    QTest::newRow("a first start") << false;
    QTest::newRow("a file others could read") << true;
}

void TestFileDialogHistory::theHistoryIsKeptOwnerOnlyInThePeldFolder()
{
    QFETCH(bool, leftOpen);
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("support"));
    const QString file = fileDialogHistoryFile(folder);
    if (leftOpen) {
        QVERIFY(QDir().mkpath(folder));
        test::writeFile(file, "[FileDialog]\nlastVisited=file:///somewhere\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    }
    keepFileDialogHistoryIn(folder);
    QCOMPARE(othersRights(file), QFileDevice::Permissions());
    QCOMPARE(othersRights(folder), QFileDevice::Permissions());

    const QString visited = QDir(root.path()).filePath(QStringLiteral("car papers"));
    QVERIFY(QDir().mkpath(visited));
    {
        auto dialog = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Add document"), root.path());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        dialog->setDirectory(visited);
        dialog->reject();
    }
    // Written by the dialog as it went, whole, in place of the owner-only file.
    const QByteArray kept = test::readFile(file);
    QVERIFY2(kept.contains(QUrl::fromLocalFile(visited).toString().toUtf8()), kept.constData());
    QCOMPARE(othersRights(file), QFileDevice::Permissions());
    QCOMPARE(QDir(sharedConfiguration()->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

int main(int argc, char *argv[])
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sharedConfiguration()->path()));
    QApplication app(argc, argv);
    TestFileDialogHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_dialog_history.moc"
