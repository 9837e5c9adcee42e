/*
 * Supplies the report's bundled Liberation Sans in three faces, both for painting and for
 * measuring text. loadedFonts reads the font resources and registers each with the application
 * font database. It caches the bytes under a mutex, once per process. Each ReportFonts then builds
 * its raw fonts from those cached bytes at a fixed reference size and scales every metric to the
 * requested size.
 */
#include "costs/report_fonts.h"

#include "core/errors.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>

// Kept outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initReportFontResource() { Q_INIT_RESOURCE(report_fonts); }

namespace peld {

namespace {

// raw(face) indexes by the face's value, so this order decides which file each ReportFace value
// gets.
const char *const fontFiles[] = {":/report_fonts/LiberationSans-Regular.ttf", ":/report_fonts/LiberationSans-Bold.ttf",
                                 ":/report_fonts/LiberationSans-Italic.ttf"};

struct LoadedFonts {
    QString family;
    std::array<QByteArray, 3> data;
};

// The font files, read and registered once per process.
const LoadedFonts &loadedFonts()
{
    static QMutex mutex;
    static LoadedFonts fonts;
    QMutexLocker lock(&mutex);
    // An empty family marks the cache as not yet filled; a load that throws leaves it empty, so a
    // later call tries again.
    if (!fonts.family.isEmpty())
        return fonts;
    initReportFontResource();
    LoadedFonts loaded;
    for (std::size_t i = 0; i < loaded.data.size(); ++i) {
        QFile file(QString::fromLatin1(fontFiles[i]));
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("The report font is missing from this build."));
        // The bytes stay in the cache because every ReportFonts builds its QRawFont faces from
        // them.
        loaded.data[i] = file.readAll();
        const int id = QFontDatabase::addApplicationFontFromData(loaded.data[i]);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            throw UserError(QStringLiteral("The report font could not be loaded."));
        loaded.family = families.first();
    }
    fonts = std::move(loaded);
    return fonts;
}

// Raw fonts are measured at this size and scaled: advances are then free of hinting.
constexpr double referenceSize = 1000;

} // namespace

ReportFonts::ReportFonts()
{
    const LoadedFonts &fonts = loadedFonts();
    family_ = fonts.family;
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        raw_[i] = QRawFont(fonts.data[i], referenceSize, QFont::PreferNoHinting);
        if (!raw_[i].isValid())
            throw UserError(QStringLiteral("The report font could not be loaded."));
    }
}

QFont ReportFonts::font(const ReportFont &spec) const
{
    QFont f(family_);
    f.setPixelSize(qRound(spec.size));
    f.setBold(spec.face == ReportFace::bold);
    f.setItalic(spec.face == ReportFace::oblique);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Never draw a missing character from another font: those were turned into "?".
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    return f;
}

double ReportFonts::advance(const QString &text, const ReportFont &spec) const
{
    const QRawFont &f = raw(spec.face);
    const QList<quint32> glyphs = f.glyphIndexesForString(text);
    double width = 0;
    for (const QPointF &a : f.advancesForGlyphIndexes(glyphs))
        width += a.x();
    // Example: glyph advances summing to 500 at the 1000-pixel reference size give 6 at size 12.
    return width * spec.size / referenceSize;
}

double ReportFonts::ascent(const ReportFont &spec) const
{
    return raw(spec.face).ascent() * spec.size / referenceSize;
}

double ReportFonts::lineHeight(const ReportFont &spec) const
{
    const QRawFont &f = raw(spec.face);
    return (f.ascent() + f.descent() + f.leading()) * spec.size / referenceSize;
}

bool ReportFonts::hasGlyph(char32_t codePoint, ReportFace face) const
{
    // Spaces count as present without asking the font.
    if (codePoint == U' ')
        return true;
    return raw(face).supportsCharacter(static_cast<uint>(codePoint));
}

} // namespace peld
