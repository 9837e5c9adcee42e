#pragma once

#include <QString>
#include <QValidator>

namespace peld {

// Which typed letters become capitals: the first of each word (after white space or at
// the start), the first of each sentence (at the start, or after ".", "!" or "?" and
// white space), or every letter.
enum class Capitals { words, sentences, all };

// Whether a small letter typed right after `before` (the text in front of the cursor)
// becomes a capital.
bool typedLetterIsCapital(const QString &before, Capitals kind);

// Input filter that shows every letter as a capital while it is typed or pasted; the
// cursor keeps its place.
class AllCapitals final : public QValidator {
    Q_OBJECT

public:
    explicit AllCapitals(QObject *parent = nullptr) : QValidator(parent) {}

    State validate(QString &input, int &pos) const override;
};

} // namespace peld
