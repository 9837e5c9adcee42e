#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace peld {

// The three faces of the report font.
enum class ReportFace { regular, bold, oblique };

// One face at one size, in points.
struct ReportFont {
    ReportFace face = ReportFace::regular;
    double size = 9;

    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

// One line of text, placed by its baseline's left end.
struct PageText {
    QPointF baseline;
    QString text;
    ReportFont font;
};

// A rectangle, filled when `fill` is valid and outlined when `outline` is set.
struct PageBox {
    QRectF rect;
    QColor fill;
    bool outline = true;
};

struct PagePicture {
    QRectF rect; // already fitted to the picture's proportions
    QImage image;
};

struct ReportPage {
    QList<PageBox> boxes; // drawn first
    QList<QLineF> rules;
    QList<PagePicture> pictures;
    QList<PageText> texts; // drawn last
};

// A report laid out on pages, in points from each page's top left corner.
struct ReportPages {
    QString title; // the document's title entry and the print job's name
    QSizeF pageSize;
    bool landscape = false;
    QList<ReportPage> pages;
};

} // namespace peld
