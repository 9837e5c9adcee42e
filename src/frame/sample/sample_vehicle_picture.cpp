/*
 * Paints made-up vehicle pictures for the sample mode: a fixed road scene, then a vehicle of the
 * requested kind in the given body colour. A small helper turns edge coordinates and ARGB values
 * into QPainter fills. renderSampleVehicle runs the drawing on a background thread and encodes it
 * as PNG. Shapes are painted in call order, so later ones cover earlier ones.
 */
#include "frame/sample/sample_vehicle_picture.h"

#include "core/background.h"
#include "core/errors.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace peld {

namespace {

namespace colour {
constexpr QRgb sky = 0xFFCFE6F2;
constexpr QRgb road = 0xFF6B7178;
constexpr QRgb kerb = 0xFF8C939A;
constexpr QRgb laneMarks = 0xFFE8E8E8;
constexpr QRgb glass = 0xFF9FC3D6;
constexpr QRgb dark = 0xFF2B2F33;
constexpr QRgb rims = 0xFFC9CED3;
constexpr QRgb engine = 0xFF54595F;
constexpr QRgb truckBox = 0xFFF2F4F6;
constexpr QRgb campervanRoof = 0xFFDCDDE0;
constexpr QRgb headlight = 0xFFFFE08A;
constexpr QRgb tailLight = 0xFFB33A3A;
constexpr QRgb trim = 0x33000000;
} // namespace colour

// Every coordinate below is a pixel of this 640 x 400 image; the layouts fit this size only.
constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Takes left, top, right and bottom edges rather than a size, and fills without outlines; it
// borrows the painter, which must outlive it.
class Canvas {
public:
    explicit Canvas(QPainter &p) : p_(p) {}

    void rect(double l, double t, double r, double b, QRgb c)
    {
        p_.fillRect(QRectF(QPointF(l, t), QPointF(r, b)), QColor::fromRgba(c));
    }

    void rounded(double l, double t, double r, double b, double radius, QRgb c)
    {
        p_.setPen(Qt::NoPen);
        p_.setBrush(QColor::fromRgba(c));
        p_.drawRoundedRect(QRectF(QPointF(l, t), QPointF(r, b)), radius, radius);
    }

    void circle(double x, double y, double radius, QRgb c)
    {
        p_.setPen(Qt::NoPen);
        p_.setBrush(QColor::fromRgba(c));
        p_.drawEllipse(QPointF(x, y), radius, radius);
    }

    void line(double x1, double y1, double x2, double y2, double width, QRgb c)
    {
        p_.setPen(QPen(QColor::fromRgba(c), width));
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        // Restores the no-outline pen so later fills get no border.
        p_.setPen(Qt::NoPen);
    }

    // Joins the points in order and closes back to the first before filling.
    void outline(std::initializer_list<QPointF> points, QRgb c)
    {
        QPainterPath path;
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it)
            path.lineTo(*it);
        path.closeSubpath();
        p_.fillPath(path, QColor::fromRgba(c));
    }

    void wheel(double x, double r = 34)
    {
        // The centre height 304 is fixed so every wheel sits on the road, whose top is at 300; for
        // r = 44 the rim radius is 24.2 and the hub radius 7.92.
        circle(x, 304, r, colour::dark);
        circle(x, 304, 0.55 * r, colour::rims);
        circle(x, 304, 0.18 * r, colour::dark);
    }

private:
    QPainter &p_;
};

void drawScene(Canvas &c)
{
    c.rect(0, 0, kWidth, kHeight, colour::sky);
    c.rect(0, 300, kWidth, 400, colour::road);
    c.rect(0, 296, kWidth, 302, colour::kerb);
    // Dashes start at x = 20, 140, 260, 380, 500 and 620, each 60 wide; the last would end at 680
    // and is cut off at the image edge.
    for (int x = 20; x < kWidth; x += 120)
        c.rect(x, 352, x + 60, 358, colour::laneMarks);
}

void drawMotorcycle(Canvas &c, QRgb body)
{
    c.wheel(190, 44);
    c.wheel(450, 44);
    c.rounded(250, 210, 400, 254, 16, body);
    c.rounded(190, 232, 280, 252, 8, colour::dark);
    c.rounded(300, 250, 390, 290, 12, colour::engine);
    c.line(190, 304, 300, 258, 8, colour::engine);
    c.line(450, 304, 410, 190, 8, colour::engine);
    c.line(410, 190, 440, 170, 8, colour::dark);
    c.rounded(396, 196, 442, 222, 12, colour::glass);
}

void drawTruck(Canvas &c, QRgb body)
{
    for (double x : {150, 215, 480, 545})
        c.wheel(x, 36);
    c.rounded(60, 130, 350, 280, 8, colour::truckBox);
    c.rounded(60, 275, 620, 289, 4, colour::dark);
    c.rounded(360, 120, 560, 280, 14, body);
    c.rounded(480, 140, 550, 198, 8, colour::glass);
    c.rounded(555, 230, 605, 260, 6, colour::headlight);
}

void drawVan(Canvas &c, QRgb body)
{
    // Wheels come before the body, so the body, reaching down to 290, hides their upper part (top
    // at 270 for the default radius 34).
    c.wheel(170);
    c.wheel(470);
    c.rounded(70, 120, 590, 290, 22, body);
    c.rounded(430, 140, 560, 202, 10, colour::glass);
    c.rounded(110, 160, 360, 166, 3, colour::trim);
    c.rounded(572, 238, 596, 258, 6, colour::headlight);
}

void drawMotorhome(Canvas &c, QRgb body)
{
    c.wheel(170);
    c.wheel(470);
    c.rounded(60, 90, 460, 290, 18, body);
    c.rounded(440, 130, 590, 290, 18, body);
    c.rounded(500, 148, 580, 204, 8, colour::glass);
    // Gives two windows, at x = 100 and 220; the next step, 340, is past 300.
    for (int x = 100; x <= 300; x += 120)
        c.rounded(x, 120, x + 80, 172, 8, colour::glass);
    c.rounded(60, 232, 590, 242, 4, colour::trim);
}

void drawCampervan(Canvas &c, QRgb body)
{
    c.wheel(170);
    c.wheel(470);
    c.rounded(80, 150, 590, 290, 24, body);
    c.rounded(100, 100, 460, 160, 14, colour::campervanRoof);
    c.rounded(430, 168, 560, 226, 10, colour::glass);
    c.rounded(190, 176, 320, 224, 8, colour::glass);
}

void drawTractor(Canvas &c, QRgb body)
{
    // Plain circles rather than wheel, since the rear and front wheels differ in size and centre
    // height; their bottoms land at 344 and 346.
    c.circle(175, 292, 52, colour::dark);
    c.circle(175, 292, 28, colour::rims);
    c.circle(455, 316, 30, colour::dark);
    c.circle(455, 316, 14, colour::rims);
    c.rounded(250, 200, 500, 290, 12, body);
    c.rounded(150, 130, 270, 270, 10, body);
    c.rounded(165, 145, 255, 215, 8, colour::glass);
    c.rounded(470, 150, 484, 210, 4, colour::dark);
}

void drawCar(Canvas &c, QRgb body)
{
    c.wheel(185);
    c.wheel(455);
    c.rounded(70, 205, 570, 290, 26, body);
    // The roof is a body-coloured trapezoid on the lower body; the two window shapes are then laid
    // over it.
    c.outline({{170, 205}, {215, 140}, {395, 140}, {470, 205}}, body);
    c.outline({{190, 200}, {225, 152}, {305, 152}, {305, 200}}, colour::glass);
    c.outline({{318, 152}, {392, 152}, {445, 200}, {318, 200}}, colour::glass);
    // The headlight is on the right and the tail light on the left, so the car faces right.
    c.rounded(548, 226, 572, 244, 6, colour::headlight);
    c.rounded(68, 226, 86, 244, 6, colour::tailLight);
}

} // namespace

QImage drawSampleVehicle(const QString &kind, quint32 argb)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    drawScene(canvas);
    const QRgb body = argb;
    // Kinds match exactly, case included; any other text, an empty one too, draws a car.
    if (kind == QLatin1String("motorcycle"))
        drawMotorcycle(canvas, body);
    else if (kind == QLatin1String("truck"))
        drawTruck(canvas, body);
    else if (kind == QLatin1String("van"))
        drawVan(canvas, body);
    else if (kind == QLatin1String("motorhome"))
        drawMotorhome(canvas, body);
    else if (kind == QLatin1String("campervan"))
        drawCampervan(canvas, body);
    else if (kind == QLatin1String("tractor"))
        drawTractor(canvas, body);
    else
        drawCar(canvas, body);
    // The painter is ended before the image is converted; the RGB32 conversion leaves every pixel
    // opaque.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QFuture<QByteArray> renderSampleVehicle(const QString &kind, quint32 argb)
{
    // Kind and colour are captured by value, so the work can run after the caller returns.
    return runInBackground([kind, argb]() {
        const QImage image = drawSampleVehicle(kind, argb);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed encode reaches the future as a UserError rather than as empty bytes.
        if (!image.save(&buffer, "PNG"))
            throw UserError(QStringLiteral("The sample picture could not be encoded."));
        return png;
    });
}

} // namespace peld
