#pragma once

#include <QString>

class QAbstractButton;
class QWidget;

namespace peld {

// Text from records (typed by the owner, or arrived from another device by sync) goes into
// widgets only as the text it is: never read as markup, never as a keyboard shortcut.
// Labels take it through paragraph() (text_blocks.h) or with Qt::PlainText.
//
//     chip->setText(mnemonicSafe(roadName));          // "B&Q" shows "B&Q", no Alt+Q
//     row->setToolTip(plainToolTip(tr("Open %1").arg(title)));
//     box->setItemData(i, plainToolTip(name), Qt::ToolTipRole);

// For texts that Qt reads as markup whenever they look like it (tooltips, item tool tips):
// `text` in a form that shows exactly `text`, line breaks kept: an escaped paragraph when
// it holds a "<" or "&", otherwise the text itself.
QString plainToolTip(const QString &text);

// For button, action, menu and tab texts, where a single "&" marks a keyboard shortcut:
// `text` with each "&" doubled, so it shows as typed and gives no shortcut.
QString mnemonicSafe(const QString &text);

// Sets a widget's tooltip to show `text` as it is, and its accessible description to the
// same words (a screen reader would otherwise read the tooltip's markup).
void setPlainToolTip(QWidget *widget, const QString &text);

// Sets a button's text to show `text` as it is; its accessible name is that text.
void setPlainButtonText(QAbstractButton *button, const QString &text);

} // namespace peld
