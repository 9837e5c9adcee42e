#include "ui/common/accessible_widgets.h"

#include "ui/common/announce.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>

namespace peld {

namespace {

QString plainLabel(const QLabel *label)
{
    QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String(" *")))
        text.chop(2);
    return text.trimmed();
}

QList<QLabel *> labelsOf(const QComboBox *box)
{
    QList<QLabel *> labels;
    const QList<QLabel *> all = box->window()->findChildren<QLabel *>();
    for (QLabel *label : all)
        if (label->buddy() == box)
            labels.append(label);
    return labels;
}

class AccessibleChoice final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleChoice(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!box()->accessibleName().isEmpty())
                return box()->accessibleName();
            const QList<QLabel *> labels = labelsOf(box());
            return labels.isEmpty() ? shownChoice(box()) : plainLabel(labels.constFirst());
        }
        if (t == QAccessible::Value)
            return shownChoice(box());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.hasPopup = true;
        const bool open = box()->view() && box()->view()->isVisible();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }

    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> all = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label) {
            for (QLabel *label : labelsOf(box())) {
                QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
                const bool known = std::any_of(all.cbegin(), all.cend(), [face](const auto &relation) {
                    return relation.first == face && relation.second == QAccessible::Label;
                });
                if (face && !known)
                    all.append({face, QAccessible::Label});
            }
        }
        return all;
    }

    QStringList actionNames() const override
    {
        return box()->isEnabled() ? QStringList{showMenuAction(), pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        if ((name == showMenuAction() || name == pressAction()) && box()->isEnabled())
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Read-only text: the shown choice.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return shownChoice(box()).mid(start, end - start); }
    int characterCount() const override { return int(shownChoice(box()).size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

void followChoice(QComboBox *box)
{
    if (box->property("peldChoiceFollowed").toBool())
        return;
    box->setProperty("peldChoiceFollowed", true);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        // Only a choice moved by the keys on the closed drop-down: an open list speaks its
        // own entries, and a choice set by the program is no news.
        if (!box->hasFocus() || (box->view() && box->view()->isVisible()))
            return;
        announceText(box, shownChoice(box));
    });
}

QAccessibleInterface *accessibleWidgetsFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only a frame no more particular form was found for (the search goes from the most
    // derived class up).
    if (className == QLatin1String("QFrame"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (auto *box = qobject_cast<QComboBox *>(object)) {
        if (box->isEditable())
            return nullptr;
        followChoice(box);
        return new AccessibleChoice(box);
    }
    return nullptr;
}

} // namespace

QString shownChoice(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

void exposeAccessibleWidgets()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleWidgetsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace peld

