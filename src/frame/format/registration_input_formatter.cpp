#include "frame/format/registration_input_formatter.h"

#include "frame/format/registration_format.h"

#include <algorithm>

namespace peld {

TextEditValue RegistrationInputFormatter::formatEditUpdate(const TextEditValue &, const TextEditValue &newValue)
{
    const QString shown = liveRegistration(newValue.text);
    const int end = std::clamp(newValue.selectionEnd, 0, int(newValue.text.size()));
    const int cursor = std::min(int(liveRegistration(newValue.text.left(end)).size()), int(shown.size()));
    return TextEditValue::cursorAt(shown, cursor);
}

QValidator::State RegistrationInputFormatter::validate(QString &input, int &pos) const
{
    const TextEditValue shown = formatEditUpdate({}, TextEditValue::cursorAt(input, pos));
    input = shown.text;
    pos = shown.selectionEnd;
    return Acceptable;
}

} // namespace peld
