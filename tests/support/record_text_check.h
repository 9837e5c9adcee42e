#pragma once

// Finds where a record's text reaches the widgets under a root and checks that each place
// shows it as typed: labels not read as markup, button, action and menu texts with no
// "&" taken for a shortcut, tooltips (also those of list and drop-down items) that show
// the text rather than format it.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace peld::test {

// What a tooltip shows: Qt reads it as markup when it looks like markup.
inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    // Less the breaks allowed in its long words, which show as nothing.
    return document.toPlainText().remove(QChar(0x200B));
}

// What a button, action or buddy label shows of its text: "&&" as "&"; a single "&"
// marks the shortcut and is not shown.
inline QString shownMnemonicText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&')
            shown += text.at(i);
        else if (i + 1 < text.size() && text.at(i + 1) == u'&')
            shown += text.at(++i);
    }
    return shown;
}

inline QString shownLabelText(const QLabel *label)
{
    // The breaks a wrapping label may take inside a long word (U+200B) show as nothing.
    const QString text = QString(label->text()).remove(QChar(0x200B));
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return label->buddy() ? shownMnemonicText(text) : text;
}

struct RecordTextCheck {
    QStringList places;   // where the text was found
    QStringList problems; // where it does not show as typed
};

inline RecordTextCheck checkRecordText(QWidget *root, const QString &text)
{
    RecordTextCheck check;
    // A place carries the text when it holds it as given, doubled for a button, or in a
    // form that shows it.
    const QString doubled = QString(text).replace(u'&', QStringLiteral("&&"));
    const auto carries = [&](const QString &raw, const QString &shown) {
        return raw.contains(text) || raw.contains(doubled) || shown.contains(text);
    };
    const auto look = [&](const QString &where, const QString &raw, const QString &shown) {
        if (!carries(raw, shown))
            return;
        check.places << where;
        if (!shown.contains(text))
            check.problems << QStringLiteral("%1 shows \"%2\"").arg(where, shown);
    };
    const auto lookAtItems = [&](const QString &where, const QAbstractItemModel *model) {
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString tip = index.data(Qt::ToolTipRole).toString();
                look(QStringLiteral("%1 item %2,%3 tooltip").arg(where).arg(row).arg(column), tip, shownToolTip(tip));
            }
    };

    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                             w->objectName());
        look(name + QStringLiteral(" tooltip"), w->toolTip(), shownToolTip(w->toolTip()));
        if (auto *label = qobject_cast<QLabel *>(w))
            look(name, label->text(), shownLabelText(label));
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString raw = button->text();
            look(name, raw, shownMnemonicText(raw));
            if (carries(raw, shownMnemonicText(raw)) && !QKeySequence::mnemonic(raw).isEmpty())
                check.problems << QStringLiteral("%1 takes the shortcut %2")
                                      .arg(name, QKeySequence::mnemonic(raw).toString());
            if (carries(raw, shownMnemonicText(raw))) {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
                const QString spoken = accessible ? accessible->text(QAccessible::Name) : QString();
                if (!spoken.contains(text))
                    check.problems << QStringLiteral("%1 is read as \"%2\"").arg(name, spoken);
            }
        }
        for (QAction *action : w->actions()) {
            look(name + QStringLiteral(" action"), action->text(), shownMnemonicText(action->text()));
            look(name + QStringLiteral(" action tooltip"), action->toolTip(), shownToolTip(action->toolTip()));
        }
        if (auto *box = qobject_cast<QComboBox *>(w))
            lookAtItems(name, box->model());
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            lookAtItems(name, view->model());
    }
    return check;
}

} // namespace peld::test
