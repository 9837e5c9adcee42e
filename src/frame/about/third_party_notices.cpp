#include "frame/about/third_party_notices.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <tuple>
#include <utility>

static void initCopyrightResource() { Q_INIT_RESOURCE(copyright); }

namespace peld {

namespace {

// One paragraph: each field's first line and its continuation lines, joined by
// newlines, with a continuation line of " ." as an empty line.
using Paragraph = QHash<QString, QString>;

QList<Paragraph> paragraphs(const QString &text)
{
    QList<Paragraph> found;
    Paragraph current;
    QString field;
    const auto finish = [&] {
        if (!current.isEmpty())
            found.append(current);
        current.clear();
        field.clear();
    };
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            finish();
        } else if (line.startsWith(u' ') || line.startsWith(u'\t')) {
            if (field.isEmpty())
                continue;
            const QString content = line.trimmed();
            current[field] += u'\n' + (content == u'.' ? QString() : content);
        } else if (const qsizetype colon = line.indexOf(u':'); colon > 0) {
            field = line.left(colon).toLower();
            current[field] = line.mid(colon + 1).trimmed();
        }
    }
    finish();
    return found;
}

// The first line of a field, and the lines after it.
QString firstLine(const QString &value) { return value.section(u'\n', 0, 0); }
QString restOf(const QString &value) { return value.section(u'\n', 1); }

// A comment's first sentence without its full stop, and the rest.
std::pair<QString, QString> splitSentence(const QString &comment)
{
    const QString joined = QString(comment).replace(u'\n', u' ').simplified();
    const qsizetype end = joined.indexOf(QLatin1String(". "));
    if (end < 0)
        return {joined.endsWith(u'.') ? joined.chopped(1) : joined, QString()};
    return {joined.left(end), joined.mid(end + 2)};
}

// Text from the file's wrapped lines: one paragraph a line, the blank lines between them kept.
QString unwrapped(const QString &lines)
{
    QStringList paragraphsOfText;
    for (const QString &part : lines.split(QLatin1String("\n\n")))
        paragraphsOfText.append(QString(part).replace(u'\n', u' ').simplified());
    paragraphsOfText.removeAll(QString());
    return paragraphsOfText.join(QLatin1String("\n\n"));
}

} // namespace

ThirdPartyNotices readThirdPartyNotices(const QString &copyrightFile)
{
    const QList<Paragraph> all = paragraphs(copyrightFile);
    QHash<QString, QString> licenceTexts;
    for (const Paragraph &p : all) {
        if (!p.contains(QStringLiteral("files")) && p.contains(QStringLiteral("license")))
            licenceTexts.insert(firstLine(p.value(QStringLiteral("license"))), restOf(p.value(QStringLiteral("license"))));
    }

    const auto part = [](const QString &comment, const QString &fallbackName) {
        ThirdPartyNotice notice;
        std::tie(notice.name, notice.about) = splitSentence(comment);
        if (notice.name.isEmpty())
            notice.name = fallbackName;
        return notice;
    };
    ThirdPartyNotices notices;
    for (const Paragraph &p : all) {
        if (p.contains(QStringLiteral("format"))) {
            notices.uses = unwrapped(p.value(QStringLiteral("comment")));
            continue;
        }
        const QString files = p.value(QStringLiteral("files"));
        const QString licence = p.value(QStringLiteral("license"));
        if (files.isEmpty()) {
            // A licence of its own with a comment covers what that comment names (the
            // libraries compiled in, which the source does not hold).
            if (!licence.isEmpty() && p.contains(QStringLiteral("comment"))) {
                ThirdPartyNotice notice = part(p.value(QStringLiteral("comment")), firstLine(licence));
                notice.licence = firstLine(licence);
                notice.terms = unwrapped(restOf(licence));
                notices.parts.append(notice);
            }
            continue;
        }
        if (files == u'*')
            continue;
        ThirdPartyNotice notice = part(p.value(QStringLiteral("comment")), files);
        notice.copyright = p.value(QStringLiteral("copyright")).trimmed();
        notice.licence = firstLine(licence);
        const QString own = restOf(licence);
        notice.terms = unwrapped(own.trimmed().isEmpty() ? licenceTexts.value(notice.licence) : own);
        notices.parts.append(notice);
    }
    return notices;
}

const ThirdPartyNotices &thirdPartyNotices()
{
    static const ThirdPartyNotices notices = [] {
        initCopyrightResource();
        QFile file(QStringLiteral(":/peld/copyright"));
        if (!file.open(QIODevice::ReadOnly))
            return ThirdPartyNotices{};
        return readThirdPartyNotices(QString::fromUtf8(file.readAll()));
    }();
    return notices;
}

} // namespace peld
