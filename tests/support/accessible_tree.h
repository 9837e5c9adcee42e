#pragma once

// What assistive technology is shown of a window, read through Qt's accessibility
// interface (what the AT-SPI bridge hands to screen readers on Linux).

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace peld::test {

inline QAccessibleInterface *accessibleOf(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

inline QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = accessibleOf(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline QString accessibleDescription(QObject *object)
{
    QAccessibleInterface *iface = accessibleOf(object);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// Every interface reachable from `root` through the children assistive technology walks,
// leaving out what it is told is invisible.
inline QList<QAccessibleInterface *> reachable(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> found;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || iface->state().invisible || depth > 60)
            return;
        found.append(iface);
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(root, 0);
    return found;
}

inline QList<QAccessibleInterface *> reachable(QWidget *root) { return reachable(accessibleOf(root)); }

// The first reachable interface with that role whose name is `name`.
inline QAccessibleInterface *findAccessible(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    for (QAccessibleInterface *iface : reachable(root))
        if (iface->role() == role && iface->text(QAccessible::Name) == name)
            return iface;
    return nullptr;
}

inline QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return QStringLiteral("%1 '%2' (role %3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
             object ? object->objectName() : QString())
        .arg(int(iface->role()));
}

// The roles of what the owner operates.
inline bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The controls under `root` a screen reader would read without a name.
inline QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    for (QAccessibleInterface *iface : reachable(root))
        if (isControl(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << describe(iface);
    return unnamed;
}

// The roles that only hold other things: a screen reader landing on one has nothing to say.
inline bool isFiller(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Border:
    case QAccessible::Whitespace:
    case QAccessible::LayeredPane:
    case QAccessible::NoRole:
        return true;
    default:
        return false;
    }
}

// Whether a control under `holder` takes Tab.
inline bool holdsTabStops(const QWidget *holder)
{
    const QList<QWidget *> inside = holder->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget *w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
               !w->inherits("QScrollBar");
    });
}

// The widgets under `root` that Tab stops on but a screen reader reads as nothing: without
// a name, or a mere holder of other things. Lists and tables are read by their rows; a
// scrolling page counts only while it holds controls of its own (it then scrolls to
// them as they take the focus).
inline QStringList silentTabStops(QWidget *root)
{
    QStringList silent;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible() || w->window() != root->window())
            continue;
        QAccessibleInterface *iface = accessibleOf(w);
        if (!iface || iface->state().invisible)
            continue;
        const bool rows = iface->role() == QAccessible::List || iface->role() == QAccessible::Table ||
                          iface->role() == QAccessible::Tree || w->inherits("QAbstractItemView") ||
                          w->inherits("QPlainTextEdit") || w->inherits("QTextEdit");
        if (rows || (w->inherits("QAbstractScrollArea") && !holdsTabStops(w)))
            continue;
        if (iface->text(QAccessible::Name).trimmed().isEmpty() || isFiller(iface->role()))
            silent << describe(iface);
    }
    return silent;
}

// The focusable widgets under `root` that are not on the tree a screen reader walks.
inline QStringList focusableOffTheTree(QWidget *root)
{
    const QList<QAccessibleInterface *> onTree = reachable(accessibleOf(root->window()));
    QSet<QObject *> objects;
    for (QAccessibleInterface *iface : onTree)
        objects.insert(iface->object());
    QStringList off;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible())
            continue;
        // Inner parts of a control are read through the control.
        if (w->parentWidget() && (w->parentWidget()->inherits("QAbstractSpinBox") ||
                                  w->parentWidget()->inherits("QComboBox")))
            continue;
        if (!objects.contains(w))
            off << describe(accessibleOf(w));
    }
    return off;
}

// The text a label shows, as a screen reader should read it.
inline QString shownText(const QLabel *label)
{
    const QString text = Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                             ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                             : label->text();
    return text.simplified();
}

// The labels under `root` showing a text that their accessible name does not carry.
inline QStringList hiddenLabelTexts(QWidget *root)
{
    QStringList hidden;
    for (QAccessibleInterface *iface : reachable(root)) {
        const auto *label = qobject_cast<const QLabel *>(iface->object());
        if (!label)
            continue;
        QString text = shownText(label);
        // A required field's label is heard without its " *" (said as "star"): its field
        // says that it is required.
        if (text.endsWith(QLatin1String(" *")) && label->buddy())
            text.chop(2);
        if (text.isEmpty())
            continue;
        if (!iface->text(QAccessible::Name).simplified().contains(text))
            hidden << QStringLiteral("%1 shows \"%2\" but is named \"%3\"")
                          .arg(describe(iface), text, iface->text(QAccessible::Name));
    }
    return hidden;
}

// The texts reachable under `root`: names and descriptions, in tree order.
inline QStringList readableTexts(QAccessibleInterface *root)
{
    QStringList texts;
    for (QAccessibleInterface *iface : reachable(root)) {
        for (QAccessible::Text which : {QAccessible::Name, QAccessible::Description}) {
            const QString text = iface->text(which).simplified();
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

// The top-level interfaces of the application as assistive technology lists them.
inline QList<QAccessibleInterface *> applicationWindows()
{
    QList<QAccessibleInterface *> windows;
    QAccessibleInterface *app = accessibleOf(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
        windows << app->child(i);
    return windows;
}

} // namespace peld::test
