// Where the keyboard is, seen as a person sees it: every Tab stop of a screen shows a ring
// or mark that stands out 3:1 from the page in the light and dark modes, and comes into
// view in the page around it; a stop that shows nothing is none.

#include "support/accessible_tree.h"
#include "support/vehicle_files_fixture.h"
#include "ui/common/theme.h"
#include "ui/lock/recovery_code_tile.h"
#include "frame/lock/local_auth_service.h"
#include "support/memory_secret_store.h"
#include "ui/reports/reports_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace peld;
using namespace peld::test;

namespace {

QCoro::Task<void> noErase(bool) { co_return; }

QWidget *focused() { return QApplication::focusWidget(); }

QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("<none>");
    const QString name = accessibleName(w);
    return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
}

// How strongly the mark of the keyboard stands out: the strongest contrast of a pixel of
// the control with the keyboard against the same pixel without it (what lies under the
// mark there).
double strongestChange(const QImage &with, const QImage &without)
{
    if (with.size() != without.size())
        return 0;
    double best = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            if (a != b)
                best = std::max(best, contrastRatio(QColor(a), QColor(b)));
        }
    return best;
}

// Whether all of `widget` that can show lies in the window's view: inside every page around
// it (a control taller than its page shows at least in part), and not cut away by what
// holds it.
bool inView(QWidget *widget)
{
    if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        const QRect at(widget->mapTo(w, QPoint(0, 0)), widget->size());
        if (!w->rect().intersects(at))
            return false;
        auto *page = qobject_cast<QAbstractScrollArea *>(w);
        if (!page || !page->viewport()->isAncestorOf(widget))
            continue;
        const QRect shown = page->viewport()->rect();
        const QRect inPage(widget->mapTo(page->viewport(), QPoint(0, 0)), widget->size());
        if (inPage.height() <= shown.height() ? !shown.contains(inPage.adjusted(0, 0, -1, -1)) : !shown.intersects(inPage))
            return false;
    }
    return true;
}

} // namespace

class TestFocusShown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyTabStopShowsTheKeyboardAndComesIntoView_data();
    void everyTabStopShowsTheKeyboardAndComesIntoView();
    void selfDrawnRowsShowTheKeyboard_data();
    void selfDrawnRowsShowTheKeyboard();
    void everyPixelOfAFieldsRingChanges_data();
    void everyPixelOfAFieldsRingChanges();

private:
    std::unique_ptr<VehicleFilesFixture> f;
};

void TestFocusShown::init()
{
    f = std::make_unique<VehicleFilesFixture>();
    f->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
}

void TestFocusShown::cleanup()
{
    f.reset();
    applyTheme(buildAppTheme());
}

void TestFocusShown::everyTabStopShowsTheKeyboardAndComesIntoView_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    for (const char *screen : {"settings", "reports", "vehicle without records", "vehicles"})
        for (int width : {600, 1400})
            for (bool dark : {false, true})
                QTest::newRow(QStringLiteral("%1, %2 px, %3")
                                  .arg(QLatin1String(screen))
                                  .arg(width)
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                  .toLatin1())
                    << QString::fromLatin1(screen) << width << dark;
}

void TestFocusShown::everyTabStopShowsTheKeyboardAndComesIntoView()
{
    QFETCH(QString, screen);
    QFETCH(int, width);
    QFETCH(bool, dark);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    f->window.resize(width, 700);
    auto *shell = new AppShell(f->services(), [] {}, noErase);
    f->stack->resetTo(shell);
    settle(*f->db);
    QTRY_COMPARE(shell->width(), width);
    QWidget *scope = nullptr;
    if (screen == QLatin1String("vehicle without records")) {
        auto *detail = new VehicleDetailScreen(f->services(), f->vehicleId, {});
        f->stack->push(detail);
        scope = detail;
    } else if (screen == QLatin1String("vehicles")) {
        scope = shell->screen(AppShell::vehicles);
    } else {
        const int destination = screen == QLatin1String("settings") ? AppShell::settings : AppShell::reports;
        shell->choose(destination);
        scope = shell->screen(destination);
        if (auto *reports = qobject_cast<ReportsScreen *>(scope)) {
            QComboBox *box = reports->reportBox();
            const int history = box->findText(QStringLiteral("Service history by vehicle"));
            QVERIFY(history >= 0);
            box->setCurrentIndex(history);
            Q_EMIT box->activated(history);
            QTRY_VERIFY(reports->kind() == ReportKind::serviceHistory && reports->hasReport() && !reports->isUpdating());
            // Into the report's choice by keys, as a person comes to it.
            box->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget *>(box));
        }
    }
    settle(*f->db);
    QTest::qWait(0);
    QTRY_VERIFY(scope->isAncestorOf(focused()) || focused() == scope);

    QList<QWidget *> seen;
    for (int stop = 0; stop < 60; ++stop) {
        QWidget *now = focused();
        QVERIFY(now);
        if (seen.contains(now))
            break;
        seen.append(now);
        QApplication::processEvents();
        if (scope->isAncestorOf(now)) {
            QVERIFY2(inView(now), qPrintable(QStringLiteral("out of view: ") + nameOf(now)));
            // The control as the window shows it, with what lies around and under it; the
            // page may scroll on to the next stop, and the control with it.
            QWidget *window = now->window();
            const auto around = [now, window] {
                return QRect(now->mapTo(window, QPoint(0, 0)), now->size()).adjusted(-3, -3, 3, 3);
            };
            const QImage with = window->grab(around()).toImage();
            QTest::keyClick(now, Qt::Key_Tab);
            QApplication::processEvents();
            if (focused() == now)
                QFAIL(qPrintable(QStringLiteral("Tab stays on ") + nameOf(now)));
            const QImage without = window->grab(around()).toImage();
            const double ratio = strongestChange(with, without);
            QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 shows the keyboard at %2:1").arg(nameOf(now)).arg(ratio)));
        } else {
            // The navigation and what lies around the screen have tests of their own.
            QTest::keyClick(now, Qt::Key_Tab);
        }
    }
    QVERIFY(seen.size() > 2);
}

void TestFocusShown::selfDrawnRowsShowTheKeyboard_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestFocusShown::selfDrawnRowsShowTheKeyboard()
{
    QFETCH(bool, dark);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    test::MemorySecretStore secrets;
    LocalAuthService auth(secrets, Pbkdf2(1000));
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *before = new QLineEdit;
    auto *tile = new RecoveryCodeTile(auth);
    layout->addWidget(before);
    layout->addWidget(tile);
    holder.show();
    holder.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&holder));
    const QImage without = tile->grab().toImage();
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget *>(tile));
    const QImage with = tile->grab().toImage();
    QVERIFY(strongestChange(with, without) >= 3.0);
    // The ring's own colour stands out from every surface a control sits on.
    for (const QColor &surface : {Theme::current().screenBackground, Theme::current().cardBackground,
                                  Theme::current().dialogBackground, Theme::current().surface})
        QVERIFY2(contrastRatio(focusRingColour(), surface) >= 3.0, qPrintable(surface.name()));
}

void TestFocusShown::everyPixelOfAFieldsRingChanges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dark");
    for (const char *kind : {"text field", "drop-down", "text of several lines"})
        for (const bool dark : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), dark ? "dark" : "light")))
                << QString::fromLatin1(kind) << dark;
}

// The ring of a field with the keyboard lies over the others' outline as well as the
// page and the field: each of its pixels, whatever it covers, changes 3:1 or more, and
// nothing moves.
void TestFocusShown::everyPixelOfAFieldsRingChanges()
{
    QFETCH(QString, kind);
    QFETCH(bool, dark);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *before = new QLineEdit;
    QWidget *field = nullptr;
    if (kind == QLatin1String("drop-down")) {
        auto *box = new QComboBox;
        box->addItems({QStringLiteral("Petrol"), QStringLiteral("Diesel")});
        field = box;
    } else if (kind == QLatin1String("text field")) {
        field = new QLineEdit;
    } else {
        field = new QPlainTextEdit;
    }
    layout->addWidget(before);
    layout->addWidget(field);
    holder.resize(600, 240);
    holder.show();
    holder.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&holder));
    before->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QRect was = field->geometry();
    const QImage without = field->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(focused(), field);
    QApplication::processEvents();
    const QImage with = field->grab().toImage();
    QCOMPARE(field->geometry(), was);
    QCOMPARE(with.size(), without.size());

    const QRgb ring = fieldRingColour().rgb();
    int ringPixels = 0;
    double weakest = 21;
    QPoint at;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != ring)
                continue;
            ++ringPixels;
            const double change = contrastRatio(QColor(with.pixel(x, y)), QColor(without.pixel(x, y)));
            if (change < weakest) {
                weakest = change;
                at = QPoint(x, y);
            }
        }
    // Three pixels all round.
    QVERIFY2(ringPixels >= 0.95 * 3 * 2 * (with.width() + with.height()), qPrintable(QString::number(ringPixels)));
    QVERIFY2(weakest >= 3.0, qPrintable(QStringLiteral("%1:1 at %2,%3 over %4")
                                            .arg(weakest)
                                            .arg(at.x())
                                            .arg(at.y())
                                            .arg(QColor(without.pixel(at)).name())));
}

QTEST_MAIN(TestFocusShown)
#include "tst_focus_shown.moc"
