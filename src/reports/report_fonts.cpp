#include "reports/report_fonts.h"

#include "core/errors.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>

#include <iterator>

namespace peld {

namespace {

// Debian's copy (fonts-liberation2), read where the build found it.
const char *const fontFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"};
// The characters it lacks, from fonts-dejavu-core (which has no italic: its oblique face is
// the regular one, slanted).
const char *const fallbackFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

struct LoadedFonts {
    QString family;
    std::array<QByteArray, 3> data;
    QString fallbackFamily; // empty when DejaVu Sans could not be read
    std::array<QByteArray, 3> fallbackData;
};

// The family of the font in `data`, registered for painting; empty when it is no font.
QString registered(const QByteArray &data)
{
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return id < 0 || families.isEmpty() ? QString() : families.first();
}

// The font files, read and registered once per process.
const LoadedFonts &loadedFonts()
{
    static QMutex mutex;
    static LoadedFonts fonts;
    QMutexLocker lock(&mutex);
    if (!fonts.family.isEmpty())
        return fonts;
    LoadedFonts loaded;
    for (std::size_t i = 0; i < loaded.data.size(); ++i) {
        QFile file(QStringLiteral(PELD_REPORT_FONT_DIR "/") + QString::fromLatin1(fontFiles[i]));
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("The report font Liberation Sans is missing from this computer: "
                                           "install the package fonts-liberation2."));
        loaded.data[i] = file.readAll();
        loaded.family = registered(loaded.data[i]);
        if (loaded.family.isEmpty())
            throw UserError(QStringLiteral("The report font could not be loaded."));
    }
    // Without it a character Liberation Sans lacks prints as "?", as it always did.
    for (std::size_t i = 0; i < std::size(fallbackFiles); ++i) {
        QFile file(QStringLiteral(PELD_FALLBACK_FONT_DIR "/") + QString::fromLatin1(fallbackFiles[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.fallbackFamily.clear();
            break;
        }
        loaded.fallbackData[i] = file.readAll();
        loaded.fallbackFamily = registered(loaded.fallbackData[i]);
        if (loaded.fallbackFamily.isEmpty())
            break;
    }
    loaded.fallbackData[std::size_t(ReportFace::oblique)] = loaded.fallbackData[std::size_t(ReportFace::regular)];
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
    fallbackFamily_ = fonts.fallbackFamily;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        Face &f = faces_[i];
        f.raw = QRawFont(fonts.data[i], referenceSize, QFont::PreferNoHinting);
        if (!f.raw.isValid())
            throw UserError(QStringLiteral("The report font could not be loaded."));
        if (!fallbackFamily_.isEmpty())
            f.fallback = QRawFont(fonts.fallbackData[i], referenceSize, QFont::PreferNoHinting);
        for (char16_t c = 0; c < 256; ++c) {
            const QChar character(c);
            f.glyphs[c] = f.raw.supportsCharacter(character);
            const QList<quint32> glyph = f.raw.glyphIndexesForString(QString(character));
            const QList<QPointF> advance = f.raw.advancesForGlyphIndexes(glyph);
            f.advances[c] = advance.isEmpty() ? 0 : advance.first().x();
        }
    }
}

double ReportFonts::unitsFor(const Face &f, char32_t codePoint) const
{
    if (codePoint < 256)
        return f.advances[codePoint];
    const QRawFont &from = f.raw.supportsCharacter(static_cast<uint>(codePoint)) || !f.fallback.isValid()
                               ? f.raw
                               : f.fallback;
    const QList<quint32> glyphs = from.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    double width = 0;
    for (const QPointF &a : from.advancesForGlyphIndexes(glyphs))
        width += a.x();
    return width;
}

QFont ReportFonts::font(const ReportFont &spec) const
{
    QFont f;
    f.setFamilies(fallbackFamily_.isEmpty() ? QStringList{family_} : QStringList{family_, fallbackFamily_});
    f.setPixelSize(qRound(spec.size));
    f.setBold(spec.face == ReportFace::bold);
    f.setItalic(spec.face == ReportFace::oblique);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // The second family gives what the first lacks; a character neither has was turned
    // into "?", so no other font of the computer is ever asked.
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double ReportFonts::advance(const QString &text, const ReportFont &spec) const
{
    // The glyphs' own advances, one after another (no kerning), summed at the reference
    // size and scaled once.
    const Face &f = face(spec.face);
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 256) {
            width += f.advances[unit];
        } else if (isInvisibleDirectionMark(unit)) {
            continue; // drawn as nothing, whether or not the face has a glyph for it
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width += unitsFor(f, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            width += unitsFor(f, unit);
        }
    }
    return width * spec.size / referenceSize;
}

double ReportFonts::ascent(const ReportFont &spec) const
{
    return face(spec.face).raw.ascent() * spec.size / referenceSize;
}

double ReportFonts::lineHeight(const ReportFont &spec) const
{
    const QRawFont &f = face(spec.face).raw;
    return (f.ascent() + f.descent() + f.leading()) * spec.size / referenceSize;
}

bool ReportFonts::hasGlyph(char32_t codePoint, ReportFace face) const
{
    if (codePoint == U' ')
        return true;
    const Face &f = this->face(face);
    if (codePoint < 256)
        return f.glyphs[codePoint];
    const uint c = static_cast<uint>(codePoint);
    return f.raw.supportsCharacter(c) || (f.fallback.isValid() && f.fallback.supportsCharacter(c));
}

} // namespace peld
