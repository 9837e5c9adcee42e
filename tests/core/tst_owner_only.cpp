#include "core/owner_only.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;

class TestOwnerOnly : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdFoldersAreTheOwnersAlone();
};

void TestOwnerOnly::createdFoldersAreTheOwnersAlone()
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto othersMask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QTemporaryDir root;
    const QString existing = QDir(root.path()).filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(existing));
    const auto before = QFile::permissions(existing) | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(existing, before));

    const QString deep = QDir(existing).filePath(QStringLiteral("PELD/backups"));
    QVERIFY(makeOwnerOnlyFolder(deep));
    QVERIFY(QFileInfo(deep).isDir());
    for (const QString &made : {QDir(existing).filePath(QStringLiteral("PELD")), deep}) {
        QVERIFY2((QFile::permissions(made) & othersMask) == 0, qPrintable(made));
        QVERIFY((QFile::permissions(made) & ownerOnly) == ownerOnly);
    }
    QCOMPARE(QFile::permissions(existing), before); // the owner's own folder is left as it was
    QVERIFY(makeOwnerOnlyFolder(deep));             // already there
    QVERIFY(!makeOwnerOnlyFolder(QString()));
}

QTEST_GUILESS_MAIN(TestOwnerOnly)
#include "tst_owner_only.moc"
