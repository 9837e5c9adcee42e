/*
 * Holds JSON object members in insertion order and writes them as compact UTF-8 JSON in that
 * order; QJsonObject keeps its keys sorted, so it cannot. insert and value find keys through a
 * linear indexOf. toJson writes each key with appendJsonString and each value with
 * appendJsonValue, while toObject hands the members to a QJsonObject, where the order is lost.
 */
#include "store/ordered_json_object.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace peld {

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // An existing key keeps its place and takes the new value, so keys stay unique; each lookup is
    // linear in the member count.
    if (const qsizetype i = indexOf(key); i >= 0)
        entries_[i].second = value;
    else
        entries_.append({key, value});
}

QStringList OrderedJsonObject::keys() const
{
    QStringList result;
    result.reserve(entries_.size());
    for (const Entry &e : entries_)
        result.append(e.first);
    return result;
}

QJsonValue OrderedJsonObject::value(QStringView key) const
{
    const qsizetype i = indexOf(key);
    // A missing key gives Undefined, which is told apart from a stored null.
    return i >= 0 ? entries_[i].second : QJsonValue(QJsonValue::Undefined);
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject object;
    for (const Entry &e : entries_)
        object.insert(e.first, e.second);
    return object;
}

namespace {

// Gives a lowercase hex digit for a value from 0 to 15.
char hexDigit(uint value) { return char(value < 10 ? '0' + value : 'a' + value - 10); }

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // Room for the worst case (every unit a six-byte escape), given back at the end.
    const qsizetype start = out.size();
    // No other form is longer: a surrogate pair takes four bytes for two units, and any other unit
    // takes at most three.
    out.resize(start + 6 * text.size() + 2);
    char *c = out.data() + start;
    const auto escape = [&c](char16_t unit) {
        *c++ = '\\';
        *c++ = 'u';
        *c++ = hexDigit(unit >> 12 & 0xf);
        *c++ = hexDigit(unit >> 8 & 0xf);
        *c++ = hexDigit(unit >> 4 & 0xf);
        *c++ = hexDigit(unit & 0xf);
    };
    *c++ = '"';
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p != end) {
        const char16_t unit = *p++;
        if (unit < 0x80) {
            char shortForm = 0;
            switch (unit) {
            case u'"': shortForm = '"'; break;
            case u'\\': shortForm = '\\'; break;
            case u'\b': shortForm = 'b'; break;
            case u'\f': shortForm = 'f'; break;
            case u'\n': shortForm = 'n'; break;
            case u'\r': shortForm = 'r'; break;
            case u'\t': shortForm = 't'; break;
            default: break;
            }
            if (shortForm) {
                *c++ = '\\';
                *c++ = shortForm;
            } else if (unit < 0x20) {
                escape(unit);
            } else {
                *c++ = char(unit);
            }
        } else if (unit < 0x800) {
            *c++ = char(0xc0 | unit >> 6);
            *c++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && p != end && QChar::isLowSurrogate(*p)) {
            // A high surrogate followed by a low one is a single code point above U+FFFF, written
            // in four bytes; for example, 0xD83D 0xDE00 gives U+1F600, the bytes f0 9f 98 80.
            const char32_t code = QChar::surrogateToUcs4(unit, *p++);
            *c++ = char(0xf0 | code >> 18);
            *c++ = char(0x80 | (code >> 12 & 0x3f));
            *c++ = char(0x80 | (code >> 6 & 0x3f));
            *c++ = char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            escape(unit);
        } else {
            *c++ = char(0xe0 | unit >> 12);
            *c++ = char(0x80 | (unit >> 6 & 0x3f));
            *c++ = char(0x80 | (unit & 0x3f));
        }
    }
    *c++ = '"';
    // Shrinks the buffer to the bytes actually written.
    out.resize(c - out.constData());
}

void appendJsonValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        return;
    case QJsonValue::Double:
        // Numbers held as exact integers are written without a fraction; infinities and NaN, which
        // JSON cannot hold, become null.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            out += QByteArray::number(value.toInteger());
        else if (qIsFinite(value.toDouble()))
            out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        return;
    // Undefined, which value gives for a missing key, is also written as null.
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Nested values (no record column holds one), by Qt's own writer.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the array's brackets, leaving only the value's own text.
    out += QByteArrayView(wrapped).sliced(1, wrapped.size() - 2);
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text;
    // This is only a size guess; the text grows past it as needed.
    text.reserve(32 * entries_.size() + 2);
    text += '{';
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (i > 0)
            text += ',';
        appendJsonString(text, entries_[i].first);
        text += ':';
        appendJsonValue(text, entries_[i].second);
    }
    text += '}';
    return text;
}

qsizetype OrderedJsonObject::indexOf(QStringView key) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key)
            return i;
    }
    return -1;
}

} // namespace peld
