#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace peld {

// How long the texts of a row from another device may be. A text past its length is cut
// to it; a row whose id, or the id of a row it belongs to, is longer than any id PELD
// makes is left out. What was cut or left out is told in lines that name the record.
class IncomingTextLimits {
public:
    // The longest id kept: PELD's own are 36 characters.
    static constexpr qsizetype maxIdChars = 64;
    // Notes and other texts of several lines.
    static constexpr qsizetype maxNotesChars = 10000;
    // An address, the services of a breakdown cover.
    static constexpr qsizetype maxAddressChars = 1000;
    // Every other text: a name, a number, a model, a colour.
    static constexpr qsizetype maxLineChars = 255;
    // Lines told one by one; the rest are counted in one more line.
    static constexpr qsizetype maxToldLines = 20;

    // The length a text under `key` of a row of the table `tableKey` may have.
    static qsizetype maxCharsOf(const QString &tableKey, const QString &key);

    // Cuts the texts of one row of the table `tableKey` ("vehicles") to their lengths;
    // false when the row is to be left out.
    bool admit(const QString &tableKey, QJsonObject &row);

    // Rows left out, by table key.
    const QHash<QString, int> &leftOut() const { return leftOut_; }
    // The lines that tell what was cut or left out, at most `maxToldLines` and one more.
    QStringList lines() const;

private:
    QHash<QString, int> leftOut_;
    QStringList lines_;
    qsizetype untold_ = 0;

    void tell(QString line);
};

} // namespace peld
