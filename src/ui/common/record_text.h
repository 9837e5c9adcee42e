#pragma once

#include "core/bidi_text.h" // isolated(): record text beside PELD's own words

#include <QString>

class QAbstractButton;
class QLabel;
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

// oneLine(): core/bidi_text.h.

// For wrapping labels, which break lines only between words: `text` with a break allowed
// between the characters of every word too long to be sure to fit a line (U+200B), so a
// word pasted by mistake wraps instead of widening the page. Other text is unchanged.
QString breakableText(const QString &text);

// Keeps `label`'s text at the side PELD's left-to-right layout gives it when the text runs
// right to left (Arabic, Hebrew): Qt would otherwise mirror the alignment to suit the text.
// The text still runs right to left inside its place.
void keepAlignment(QLabel *label);

// Shows record text in a wrapping label, plain, broken anywhere in a word that alone is
// wider than the label; the label is read out as the text itself.
void setWrappingText(QLabel *label, const QString &text);
// The record text a label shows, as given to setWrappingText (its text otherwise).
QString wrappedText(const QLabel *label);

} // namespace peld
