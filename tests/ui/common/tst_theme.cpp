#include "ui/common/icons.h"
#include "ui/common/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPair>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

using namespace peld;

namespace {

// The first pixel of ink, at least `inset` in from the picture's edges, with the ring within
// two pixels of it; `inked` counts the ink looked at.
std::optional<QPoint> inkTouchingRing(const QSize &size, int inset, const std::function<bool(int, int)> &ink,
                                      const std::function<bool(int, int)> &ring, int &inked)
{
    for (int y = inset; y < size.height() - inset; ++y)
        for (int x = inset; x < size.width() - inset; ++x) {
            if (!ink(x, y))
                continue;
            ++inked;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (ring(x + dx, y + dy))
                        return QPoint(x, y);
        }
    return std::nullopt;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedSchemes_data();
    void fixedSchemes();
    void applyingSetsPaletteAndCurrent();
    void seededThemeFollowsTheSeed();
    void iconsAreDrawnInTheirColour();
    void contrastOfKnownPairs();
    void shadesMoveJustFarEnough_data();
    void shadesMoveJustFarEnough();
    void everyTextAndButtonIsReadable_data();
    void everyTextAndButtonIsReadable();
    void bakedColoursFollowANewTheme();
    void fieldBordersStandOut_data();
    void fieldBordersStandOut();
    void aFieldsTextKeepsClearOfItsRing_data();
    void aFieldsTextKeepsClearOfItsRing();
    void aDropDownIsAsTallAsAField_data();
    void aDropDownIsAsTallAsAField();
    void aToolButtonsTextKeepsClearOfItsRing_data();
    void aToolButtonsTextKeepsClearOfItsRing();
};

void TestTheme::contrastOfKnownPairs()
{
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(contrastRatio(Qt::white, Qt::white) * 100), 100);
    QCOMPARE(qRound(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448); // the classic near miss
    QCOMPARE(qRound(contrastRatio(Qt::white, QColor(0x00, 0xCC, 0xB9)) * 10), 20);
    // Translucent white over black is grey over black.
    QCOMPARE(qRound(contrastRatio(QColor::fromRgba(0x80FFFFFF), Qt::black) * 100),
             qRound(contrastRatio(QColor(0x80, 0x80, 0x80), Qt::black) * 100));
}

void TestTheme::shadesMoveJustFarEnough_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("readable already") << QColor(0x21, 0x21, 0x21) << QColor(Qt::white) << -0.01 << 4.5 << true;
    QTest::newRow("grey near miss, darker") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << -0.01 << 4.5 << true;
    QTest::newRow("orange on a light card") << QColor(0xFF, 0xB7, 0x4D) << QColor(0xF7, 0xF2, 0xFA) << -0.01 << 4.5
                                            << true;
    QTest::newRow("green on a dark card") << QColor(0x38, 0x8E, 0x3C) << QColor(0x1E, 0x1E, 0x1E) << 0.01 << 4.5
                                          << true;
    QTest::newRow("never, darker") << QColor(0x80, 0x40, 0x40) << QColor(Qt::white) << -0.01 << 25.0 << false;
    QTest::newRow("never, lighter") << QColor(0x80, 0x40, 0x40) << QColor(Qt::black) << 0.01 << 25.0 << false;
}

void TestTheme::shadesMoveJustFarEnough()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(double, step);
    QFETCH(double, ratio);
    QFETCH(bool, reachable);
    auto reads = [&](const QColor &c) { return contrastRatio(c, background) >= ratio; };
    const QColor shade = adjustedUntil(colour, step, reads).toHsl();
    if (reads(colour)) {
        QCOMPARE(shade.rgb(), colour.rgb());
        return;
    }
    // The hue and the saturation stay: only the lightness moves, in the direction asked.
    QVERIFY(qAbs(shade.hslHue() - colour.toHsl().hslHue()) <= 1 || colour.toHsl().hslSaturation() == 0);
    QVERIFY(qAbs(shade.hslSaturation() - colour.toHsl().hslSaturation()) <= 1);
    QVERIFY((shade.lightnessF() - colour.toHsl().lightnessF()) * step > 0);
    if (!reachable) {
        // As far as lightness goes, and no further.
        QVERIFY(step < 0 ? shade.lightnessF() < 0.01 : shade.lightnessF() > 0.99);
        return;
    }
    QVERIFY(reads(shade));
    // One step less would not read: the shade moved no further than it had to.
    const QColor lessFar = QColor::fromHslF(shade.hslHueF() < 0 ? 0 : shade.hslHueF(), shade.hslSaturationF(),
                                            float(shade.lightnessF() - step));
    QVERIFY(!reads(lessFar));
}

void TestTheme::everyTextAndButtonIsReadable_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    const QList<QPair<const char *, Theme>> themes{
        {"light", buildAppTheme()},
        {"dark", buildDarkTheme()},
        {"upgrade failed", buildSeededTheme(QColor::fromRgba(0xFF009688))},
        {"seeded red", buildSeededTheme(QColor(0xC6, 0x28, 0x28))},
        {"seeded yellow", buildSeededTheme(QColor(0xFF, 0xEB, 0x3B))},
        {"seeded dark", buildSeededTheme(QColor::fromRgba(0xFF009688), true)},
    };
    for (const auto &[name, t] : themes) {
        auto pair = [name = name](const char *what, const QColor &fg, const QColor &bg) {
            QTest::addRow("%s: %s", name, what) << fg << bg;
        };
        QColor dangerCard = t.errorContainer;
        dangerCard.setAlphaF(0.35f);
        const QColor dangerCardOpaque = QColor::fromRgbF(
            float(dangerCard.redF() * 0.35 + t.cardBackground.redF() * 0.65),
            float(dangerCard.greenF() * 0.35 + t.cardBackground.greenF() * 0.65),
            float(dangerCard.blueF() * 0.35 + t.cardBackground.blueF() * 0.65));
        pair("app bar", t.appBarForeground, t.appBarBackground);
        pair("filled button", t.onPrimary, t.primary);
        pair("tonal button", t.onSecondaryContainer, t.secondaryContainer);
        pair("danger button", t.onError, t.error);
        pair("primary container", t.onPrimaryContainer, t.primaryContainer);
        pair("error container", t.onErrorContainer, t.errorContainer);
        pair("floating button", t.fabForeground, t.fabBackground);
        pair("notice", t.onInverseSurface, t.inverseSurface);
        for (const auto &[where, bg] : QList<QPair<const char *, QColor>>{{"screen", t.screenBackground},
                                                                          {"surface", t.surface},
                                                                          {"card", t.cardBackground},
                                                                          {"dialog", t.dialogBackground}}) {
            pair(qPrintable(QStringLiteral("text on %1").arg(QLatin1String(where))), t.onSurface, bg);
            pair(qPrintable(QStringLiteral("secondary text on %1").arg(QLatin1String(where))), t.onSurfaceVariant, bg);
            pair(qPrintable(QStringLiteral("text button on %1").arg(QLatin1String(where))), t.primary, bg);
            pair(qPrintable(QStringLiteral("error text on %1").arg(QLatin1String(where))), t.error, bg);
        }
        pair("text on a danger card", t.onSurface, dangerCardOpaque);
        pair("error text on a danger card", t.error, dangerCardOpaque);
        pair("bar label", t.navLabel, t.navBackground);
        pair("bar icon", t.navIcon, t.navBackground);
        pair("bar selected icon", t.navIconSelected, t.navIndicator);
        pair("rail label", t.railLabel, t.railBackground);
        pair("rail selected label", t.railLabelSelected, t.railBackground);
        pair("rail icon", t.railIcon, t.railBackground);
        pair("rail selected icon", t.railIconSelected, t.railIndicator);
    }
}

void TestTheme::everyTextAndButtonIsReadable()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    const double ratio = contrastRatio(foreground, background);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(foreground.name(QColor::HexArgb), background.name())
                                          .arg(ratio, 0, 'f', 2)));
}

void TestTheme::bakedColoursFollowANewTheme()
{
    applyTheme(buildAppTheme());
    QWidget window;
    auto *widget = new QWidget(&window);
    QStringList seen;
    followTheme(widget, [&seen] { seen.append(Theme::current().dark ? "dark" : "light"); });
    QCOMPARE(seen, QStringList{"light"});
    applyTheme(buildDarkTheme());
    QCOMPARE(seen, (QStringList{"light", "dark"}));
    applyTheme(buildAppTheme());
    QCOMPARE(seen, (QStringList{"light", "dark", "light"}));
}

void TestTheme::fixedSchemes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("role");
    QTest::addColumn<quint32>("argb");

    const auto light = [](const char *role, quint32 v) { QTest::addRow("light %s", role) << false << role << v; };
    const auto dark = [](const char *role, quint32 v) { QTest::addRow("dark %s", role) << true << role << v; };
    light("primary", 0xFF00796B);
    light("primaryContainer", 0xFF009688);
    light("secondary", 0xFFFFC107);
    light("onSecondary", 0xFF212121);
    light("error", 0xFFB00020);
    light("surface", 0xFFFFFFFF);
    light("onSurface", 0xFF212121);
    light("onBackground", 0xFF000000);
    light("appBarBackground", 0xFF00796B);
    light("navBackground", 0xFF00796B);
    light("railLabel", 0xE6FFFFFF);
    light("railIconSelected", 0xFF212121);
    dark("primary", 0xFF4DB6AC);
    dark("onPrimary", 0xFF00201C);
    dark("primaryContainer", 0xFF00695C);
    dark("error", 0xFFEF9A9A);
    dark("onError", 0xFF000000);
    dark("surface", 0xFF121212);
    dark("onSurface", 0xFFE6E6E6);
    dark("surfaceContainerHighest", 0xFF2A2A2A);
    dark("cardBackground", 0xFF1E1E1E);
    dark("dialogBackground", 0xFF1E1E1E);
    dark("appBarBackground", 0xFF00695C);
    dark("railBackground", 0xFF00695C);
    dark("navIndicator", 0xFFFFC107);
}

void TestTheme::fixedSchemes()
{
    QFETCH(bool, dark);
    QFETCH(QString, role);
    QFETCH(quint32, argb);
    const Theme t = dark ? buildDarkTheme() : buildAppTheme();
    QCOMPARE(t.dark, dark);
    const QHash<QString, QColor> roles{
        {"primary", t.primary},
        {"onPrimary", t.onPrimary},
        {"primaryContainer", t.primaryContainer},
        {"secondary", t.secondary},
        {"onSecondary", t.onSecondary},
        {"error", t.error},
        {"onError", t.onError},
        {"surface", t.surface},
        {"onSurface", t.onSurface},
        {"onBackground", t.onBackground},
        {"surfaceContainerHighest", t.surfaceContainerHighest},
        {"cardBackground", t.cardBackground},
        {"dialogBackground", t.dialogBackground},
        {"appBarBackground", t.appBarBackground},
        {"navBackground", t.navBackground},
        {"navIndicator", t.navIndicator},
        {"railBackground", t.railBackground},
        {"railLabel", t.railLabel},
        {"railIconSelected", t.railIconSelected},
    };
    QVERIFY2(roles.contains(role), qPrintable(role));
    QCOMPARE(roles.value(role).rgba(), argb);
}

void TestTheme::applyingSetsPaletteAndCurrent()
{
    applyTheme(buildDarkTheme());
    QVERIFY(Theme::current().dark);
    QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFF121212u);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF4DB6ACu);
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#00695c")));

    QLabel label;
    setRole(&label, "error");
    label.ensurePolished();
    QCOMPARE(label.palette().color(QPalette::WindowText).rgba(), 0xFFEF9A9Au);

    applyTheme(buildAppTheme());
    QVERIFY(!Theme::current().dark);
    QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFFFFFFu);
}

void TestTheme::seededThemeFollowsTheSeed()
{
    const QColor seed(0xC6, 0x28, 0x28); // a red
    for (bool dark : {false, true}) {
        const Theme t = buildSeededTheme(seed, dark);
        QCOMPARE(t.dark, dark);
        QCOMPARE(t.primary.toHsl().hslHue(), seed.toHsl().hslHue());
        // Text stays readable on its surface.
        QVERIFY(qAbs(t.onSurface.lightnessF() - t.surface.lightnessF()) > 0.6);
        QVERIFY(qAbs(t.onPrimary.lightnessF() - t.primary.lightnessF()) > 0.3);
    }
}

void TestTheme::iconsAreDrawnInTheirColour()
{
    const QImage image = materialPixmap(QStringLiteral("lock"), QColor(0xFF00796B), 24).toImage();
    QVERIFY(!image.isNull());
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                QCOMPARE(c.rgb(), QColor(0xFF00796B).rgb());
                ++coloured;
            }
        }
    }
    QVERIFY(coloured > 50);
    QVERIFY(materialIcon(QStringLiteral("no_such_icon"), Qt::black).isNull());
    for (const char *name : {"visibility", "visibility_off", "fingerprint", "explore", "key", "content_copy",
                             "delete_forever", "close", "calendar_today", "arrow_back", "chevron_right"})
        QVERIFY2(!materialIcon(QString::fromLatin1(name), Qt::black).isNull(), name);
}

void TestTheme::fieldBordersStandOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("kind");
    for (bool dark : {false, true}) {
        for (const char *kind :
             {"tick box", "radio button", "text field", "lines field", "drop-down", "drop-down's list", "menu"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(dark ? "dark" : "light", kind))) << dark << kind;
    }
}

void TestTheme::fieldBordersStandOut()
{
    // A border a person can find: 3:1 against the surface it is drawn on, as non-text
    // parts of a control need.
    QFETCH(bool, dark);
    QFETCH(QString, kind);
    const Theme theme = dark ? buildDarkTheme() : buildAppTheme();
    applyTheme(theme);
    std::unique_ptr<QWidget> control;
    // A list or menu opened over a screen: its edge shows where it ends.
    QComboBox opener;
    QImage opened;
    if (kind == QLatin1String("drop-down's list")) {
        opener.addItems({QStringLiteral("Petrol"), QStringLiteral("Diesel")});
        opener.resize(200, 40);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        opener.showPopup();
        QWidget *list = opener.view()->window();
        QTRY_VERIFY(list->isVisible());
        opened = list->grab().toImage();
        opener.hidePopup();
    } else if (kind == QLatin1String("menu")) {
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Edit"));
        menu->addAction(QStringLiteral("Delete"));
        menu->resize(200, 80);
        control = std::move(menu);
    } else if (kind.endsWith(QLatin1String("box"))) {
        control = std::make_unique<QCheckBox>();
    } else if (kind == QLatin1String("radio button")) {
        control = std::make_unique<QRadioButton>();
    } else if (kind == QLatin1String("drop-down")) {
        control = std::make_unique<QComboBox>();
    } else if (kind == QLatin1String("text field")) {
        control = std::make_unique<QLineEdit>();
    } else {
        control = std::make_unique<QPlainTextEdit>();
    }
    if (control && kind != QLatin1String("menu"))
        control->resize(kind.endsWith(QLatin1String("field")) || kind == QLatin1String("drop-down") ? QSize(200, 40)
                                                                                                : control->sizeHint());
    if (control)
        control->ensurePolished();
    const QImage drawn = control ? control->grab().toImage() : opened;
    // Across the left border, along the middle: nothing but the border differs there.
    double best = 0;
    const int y = drawn.height() / 2;
    for (int x = 0; x < drawn.width() / 4; ++x)
        best = std::max(best, contrastRatio(drawn.pixelColor(x, y), theme.surface));
    QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("border contrast %1").arg(best)));
    applyTheme(buildAppTheme());
}

void TestTheme::aFieldsTextKeepsClearOfItsRing_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("light, its start shown") << false << false;
    QTest::newRow("light, its end shown") << false << true;
    QTest::newRow("dark, its start shown") << true << false;
}

// The ring a one-line field has with the keyboard, drawn on the field as it shows without
// it, keeps two pixels clear of every pixel of its text, at the start and at the end.
void TestTheme::aFieldsTextKeepsClearOfItsRing()
{
    QFETCH(bool, dark);
    QFETCH(bool, atEnd);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    const auto lightAgain = qScopeGuard([] { applyTheme(buildAppTheme()); });
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *field = new QLineEdit(QStringLiteral("Wjg|").repeated(atEnd ? 30 : 1), &window);
    other->move(0, 60);
    field->resize(200, field->sizeHint().height());
    window.resize(240, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    if (atEnd)
        field->end(false);
    const QImage plain = field->grab().toImage();
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    field->setCursorPosition(atEnd ? int(field->text().size()) : 0);
    // The caret is not the text: drawn or not, it stays out of the picture.
    field->setReadOnly(true);
    QCoreApplication::processEvents();
    const QImage ringed = field->grab().toImage();
    QCOMPARE(plain.size(), ringed.size());
    const QColor text = field->palette().color(QPalette::Text);
    const QColor base = field->palette().color(QPalette::Base);
    const auto ink = [&](int x, int y) {
        const QColor c = plain.pixelColor(x, y);
        return std::abs(qGray(c.rgb()) - qGray(base.rgb())) > std::abs(qGray(text.rgb()) - qGray(base.rgb())) / 2;
    };
    const auto ring = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < plain.width() && y < plain.height() &&
               plain.pixel(x, y) != ringed.pixel(x, y) && ringed.pixelColor(x, y) == fieldRingColour();
    };
    int inked = 0;
    // Inside the field's own border (which shows without the keyboard too).
    const std::optional<QPoint> touching = inkTouchingRing(plain.size(), 2, ink, ring, inked);
    QVERIFY2(!touching, qPrintable(QStringLiteral("text at %1,%2 touches the ring").arg(touching->x()).arg(touching->y())));
    QVERIFY(inked > 0);
}

void TestTheme::aDropDownIsAsTallAsAField_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("a list to choose from") << false;
    QTest::newRow("one that can be typed into") << true;
}

// A form mixes one-line fields and drop-downs: they are as tall as each other, the room the
// field's text has inside its ring included.
void TestTheme::aDropDownIsAsTallAsAField()
{
    QFETCH(bool, editable);
    applyTheme(buildAppTheme());
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *box = new QComboBox(&window);
    box->setEditable(editable);
    box->addItems({QStringLiteral("Petrol"), QStringLiteral("Diesel")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(box->sizeHint().height(), field->sizeHint().height());
}

void TestTheme::aToolButtonsTextKeepsClearOfItsRing_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A tool button showing its icon and text, given the keyboard by Tab: its ring keeps two
// pixels clear of every pixel of the icon and the text.
void TestTheme::aToolButtonsTextKeepsClearOfItsRing()
{
    QFETCH(bool, dark);
    applyTheme(dark ? buildDarkTheme() : buildAppTheme());
    const auto lightAgain = qScopeGuard([] { applyTheme(buildAppTheme()); });
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *button = new QToolButton(&window);
    QPixmap square(16, 16);
    square.fill(button->palette().color(QPalette::ButtonText));
    button->setIcon(QIcon(square));
    button->setText(QStringLiteral("Wjg| start again"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->resize(button->sizeHint());
    // Away from where the pointer rests, which would raise the button.
    button->move(40, 10);
    other->move(0, 60);
    window.resize(320, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QImage plain = button->grab().toImage();
    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(button->hasFocus());
    const QImage ringed = button->grab().toImage();
    QCOMPARE(plain.size(), ringed.size());
    const QColor background = plain.pixelColor(0, 0);
    const QColor text = button->palette().color(QPalette::ButtonText);
    const auto ink = [&](int x, int y) {
        return std::abs(qGray(plain.pixel(x, y)) - qGray(background.rgb())) >
               std::abs(qGray(text.rgb()) - qGray(background.rgb())) / 2;
    };
    const QColor ringColour = focusRingColour();
    const auto ring = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= plain.width() || y >= plain.height() || plain.pixel(x, y) == ringed.pixel(x, y))
            return false;
        const QColor c = ringed.pixelColor(x, y);
        return std::abs(c.red() - ringColour.red()) + std::abs(c.green() - ringColour.green()) +
                   std::abs(c.blue() - ringColour.blue()) < 60;
    };
    int ringPixels = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ringPixels += ring(x, y);
    QVERIFY(ringPixels > 0);
    int inked = 0;
    const std::optional<QPoint> touching = inkTouchingRing(plain.size(), 0, ink, ring, inked);
    QVERIFY2(!touching, qPrintable(QStringLiteral("the button's text or icon at %1,%2 touches the ring")
                                       .arg(touching->x()).arg(touching->y())));
    QVERIFY(inked > 0);
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
