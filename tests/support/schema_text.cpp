#include "support/schema_text.h"

#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>

namespace peld::test {

namespace {

// The parts of a CREATE TABLE body between commas outside parentheses and quotes.
QStringList topLevelParts(const QString &body)
{
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : body) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

} // namespace

QString schemaText(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement tables(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList lines;
    while (tables.executeStep()) {
        const QString sql = QString::fromStdString(tables.getColumn(1).getString());
        const qsizetype open = sql.indexOf(u'(');
        const qsizetype close = sql.lastIndexOf(u')');
        QStringList parts = topLevelParts(sql.mid(open + 1, close - open - 1));
        parts.sort();
        lines << sql.left(open).trimmed();
        for (const QString &part : parts)
            lines << QStringLiteral("    ") + part;
    }
    SQLite::Statement others(db, "SELECT type, name FROM sqlite_master WHERE type <> 'table' ORDER BY type, name");
    while (others.executeStep())
        lines << QString::fromStdString(others.getColumn(0).getString()) + u' '
                + QString::fromStdString(others.getColumn(1).getString());
    return lines.join(u'\n');
}

} // namespace peld::test
