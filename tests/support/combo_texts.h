#pragma once

#include <QComboBox>
#include <QStringList>

namespace peld::test {

// The texts of a drop-down's entries, in order.
inline QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

} // namespace peld::test
