#pragma once

// Reading PDF bytes back with poppler's tools, as an owner's viewer would.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace peld::test {

// Output of a poppler tool ("pdfinfo", "pdftotext") run on the PDF bytes; pdftotext
// writes to standard output.
inline QString poppler(const QString &tool, QStringList arguments, const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return {};
    out.close();
    QProcess process;
    arguments << file;
    if (tool == QStringLiteral("pdftotext"))
        arguments << QStringLiteral("-");
    process.start(tool, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One field of pdfinfo's output ("Pages", "Page size", "Title").
inline QString infoField(const QString &info, const QString &field)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

// A word of `pdftotext -bbox` with its box, in points from the page's top left corner.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every word on every page, in reading order, and each page's size.
struct PdfWords {
    QList<QSizeF> pages;
    QList<QList<PdfWord>> words; // by page
};

inline PdfWords pdfWords(const QByteArray &pdf)
{
    const QString bbox = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, pdf);
    PdfWords out;
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const QString &part : bbox.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        out.pages.append(QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble()));
        QList<PdfWord> words;
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble()});
        }
        out.words.append(words);
    }
    return out;
}

} // namespace peld::test
