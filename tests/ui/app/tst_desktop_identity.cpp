#include "ui/app/desktop_identity.h"
#include "ui/common/busy_dialog.h"
#include "ui/common/confirm_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace peld;

namespace {

// The same picture: one icon's image at `size` against another's.
bool sameImage(const QIcon &icon, const QIcon &other, int size)
{
    return icon.pixmap(QSize(size, size)).toImage() == other.pixmap(QSize(size, size)).toImage();
}

} // namespace

class TestDesktopIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theIdIsAReverseDomainName();
    void theIconIsDrawnAtEachSize_data();
    void theIconIsDrawnAtEachSize();
    void theWindowAndEveryDialogShowTheIcon();
};

void TestDesktopIdentity::initTestCase()
{
    QVERIFY(QGuiApplication::desktopFileName().isEmpty());
    QVERIFY(QApplication::windowIcon().isNull());
    presentOnDesktop();
}

void TestDesktopIdentity::theIdIsAReverseDomainName()
{
    // The desktop entry, the metadata and the icon are named by it: the compositor matches
    // the window to its entry by the desktop file name.
    const QString id = applicationId();
    QVERIFY2(QRegularExpression(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z][a-z0-9]*)+\\.[A-Za-z][A-Za-z0-9]*$"))
                 .match(id)
                 .hasMatch(),
             qPrintable(id));
    QCOMPARE(QGuiApplication::desktopFileName(), id);
}

void TestDesktopIdentity::theIconIsDrawnAtEachSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : applicationIconSizes())
        QTest::addRow("%d px", size) << size;
}

void TestDesktopIdentity::theIconIsDrawnAtEachSize()
{
    QFETCH(int, size);
    const QIcon icon = applicationIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    // A rounded tile: clear in the corners, the teal of the theme at the top of its middle,
    // the white car in the middle.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    const QColor tile = image.pixelColor(size / 2, size * 14 / 128);
    QCOMPARE(tile.alpha(), 255);
    QVERIFY2(tile.green() > 100 && tile.red() < 40 && tile.blue() > 80 && tile.blue() < 140, qPrintable(tile.name()));
    if (size >= 32) {
        const QColor body = image.pixelColor(size / 2, size * 62 / 128);
        QVERIFY2(body.red() > 230 && body.green() > 230 && body.blue() > 230, qPrintable(body.name()));
    }
}

void TestDesktopIdentity::theWindowAndEveryDialogShowTheIcon()
{
    const QIcon icon = applicationIcon();
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(sameImage(window.windowIcon(), icon, 32));

    // Dialogs of their own and over the window, as the screens open them.
    QMessageBox box(QMessageBox::Information, QStringLiteral("PELD"), QStringLiteral("Saved."));
    QDialog dialog(&window);
    BusyDialog *busy = BusyDialog::showOver(&window, QStringLiteral("Working"));
    const QFuture<bool> answer = confirmDialog(&window, QStringLiteral("Delete this record?"));
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(top) && top->isVisible())
            shown.append(top);
    }
    QCOMPARE(shown.size(), 2);
    for (QWidget *top : QList<QWidget *>{&box, &dialog} + shown) {
        QVERIFY2(!top->windowIcon().isNull(), top->metaObject()->className());
        QVERIFY2(sameImage(top->windowIcon(), icon, 16), top->metaObject()->className());
        QVERIFY2(sameImage(top->windowIcon(), icon, 48), top->metaObject()->className());
    }
    busy->finish();
    Q_UNUSED(answer);
}

QTEST_MAIN(TestDesktopIdentity)
#include "tst_desktop_identity.moc"
