#include "frame/sample/sample_vehicle_picture.h"
#include "support/await.h"

#include <QImage>
#include <QTest>

using namespace peld;
using peld::test::await;

class TestSampleVehiclePicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pngOfTheRightSizeWithSkyAndRoad();
    void pixelProbes_data();
    void pixelProbes();
    void transparentBodyLeavesOtherPartsDrawn();
};

namespace {
constexpr QRgb kSky = 0xFFCFE6F2;
constexpr QRgb kRoad = 0xFF6B7178;
constexpr QRgb kGlass = 0xFF9FC3D6;
constexpr QRgb kDark = 0xFF2B2F33;
constexpr QRgb kHeadlight = 0xFFFFE08A;
constexpr QRgb kTruckBox = 0xFFF2F4F6;
constexpr QRgb kLaneMarks = 0xFFE8E8E8;
constexpr QRgb kRed = 0xFFC62828;
} // namespace

void TestSampleVehiclePicture::pngOfTheRightSizeWithSkyAndRoad()
{
    const QByteArray png = await(renderSampleVehicle(QStringLiteral("car"), kRed));
    QVERIFY(png.startsWith("\x89PNG"));
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    QCOMPARE(image.size(), QSize(640, 400));
    QCOMPARE(image.pixel(0, 0), kSky);
    QCOMPARE(image.pixel(0, 399), kRoad);
    QCOMPARE(image.pixel(630, 355), kLaneMarks); // the last lane mark, cut off by the edge
}

void TestSampleVehiclePicture::pixelProbes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("car body") << "car" << QPoint(300, 250) << quint32(kRed);
    QTest::newRow("car headlight") << "car" << QPoint(560, 235) << quint32(kHeadlight);
    QTest::newRow("car front window") << "car" << QPoint(340, 180) << quint32(kGlass);
    QTest::newRow("unknown kind draws a car") << "bus" << QPoint(340, 180) << quint32(kGlass);
    QTest::newRow("comparison is exact") << "Truck" << QPoint(340, 180) << quint32(kGlass);
    QTest::newRow("truck box") << "truck" << QPoint(200, 200) << quint32(kTruckBox);
    QTest::newRow("truck headlight beyond the cab") << "truck" << QPoint(590, 245) << quint32(kHeadlight);
    QTest::newRow("van body") << "van" << QPoint(300, 230) << quint32(kRed);
    QTest::newRow("motorhome second side window") << "motorhome" << QPoint(260, 146) << quint32(kGlass);
    QTest::newRow("campervan side window") << "campervan" << QPoint(250, 200) << quint32(kGlass);
    QTest::newRow("tractor rear tyre") << "tractor" << QPoint(175, 335) << quint32(kDark);
    QTest::newRow("motorcycle tank") << "motorcycle" << QPoint(330, 230) << quint32(kRed);
    QTest::newRow("motorcycle rear tyre") << "motorcycle" << QPoint(190, 340) << quint32(kDark);
}

void TestSampleVehiclePicture::pixelProbes()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, at);
    QFETCH(quint32, colour);
    const QImage image = drawSampleVehicle(kind, kRed);
    QCOMPARE(QColor(image.pixel(at)).name(QColor::HexArgb), QColor::fromRgba(colour).name(QColor::HexArgb));
}

void TestSampleVehiclePicture::transparentBodyLeavesOtherPartsDrawn()
{
    const QImage image = drawSampleVehicle(QStringLiteral("van"), 0x00FF0000);
    QCOMPARE(image.pixel(300, 230), kSky);      // the body is invisible
    QCOMPARE(image.pixel(500, 170), kGlass);    // the window is still there
    QCOMPARE(image.pixel(170, 304), kDark);     // and the wheel hub
}

QTEST_MAIN(TestSampleVehiclePicture)
#include "tst_sample_vehicle_picture.moc"
