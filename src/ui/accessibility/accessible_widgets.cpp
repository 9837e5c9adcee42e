/*
 * Gives Qt three replacement accessible forms through a factory: plain frames become groupings,
 * one-line fields get AccessibleField, and non-editable drop-downs get AccessibleChoice. Whenever
 * a drop-down's form is made, the drop-down is also hooked (followChoice) so that a choice moved
 * by the keys while it is closed is announced. ListCloseWatch and two per-turn dynamic properties
 * silence that announcement just after the list closes or after an action entry. CurrentRowTeller,
 * attached separately, moves a view onto a row on each focus-in and re-tells that row once the
 * turn is over.
 */
#include "ui/accessibility/accessible_widgets.h"

#include "ui/accessibility/announce.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QValidator>

namespace peld {

namespace {

// Prefers the label's accessible name to its shown text, strips every '&' mnemonic marker and a
// trailing " *", then trims, so "&Make *" reads "Make".
QString plainLabel(const QLabel *label)
{
    QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String(" *")))
        text.chop(2);
    return text.trimmed();
}

// Searches the whole window, not just the parent, so a buddy label placed anywhere counts; labels
// come back in findChildren order, and callers use the first as the name.
QList<QLabel *> labelsOf(const QComboBox *box)
{
    QList<QLabel *> labels;
    const QList<QLabel *> all = box->window()->findChildren<QLabel *>();
    for (QLabel *label : all)
        if (label->buddy() == box)
            labels.append(label);
    return labels;
}

// A ComboBox-role form whose read-only text interface exposes the shown choice, with the popup
// view as its only child.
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

    // The name is the box's own accessible name, then the first buddy label, then the shown
    // choice; the value is always the shown choice.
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

    // Expanded and collapsed come from whether the popup view is visible, so they are always
    // opposite.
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

    // The popup view, when there is one, is child 0; child() and indexOfChild() keep to that same
    // single index.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

    // Adds every buddy label in the window as a Label relation, skipping faces Qt already reported
    // as labels, so no label is listed twice.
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

    // A disabled box offers no actions, and both names do the same thing: open the popup.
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
    // The choice has no caret or selection; offsets index into shownChoice.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Plain substring of the shown choice: for "Ford", text(1, 3) gives "or".
    QString text(int start, int end) const override { return shownChoice(box()).mid(start, end - start); }
    int characterCount() const override { return int(shownChoice(box()).size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // One attribute run covering the whole choice, with no attributes in it.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// A one-line text field, as Qt's own form of it but for the run of text attributes: Qt
// answers an empty run at every offset, and Orca, joining the runs to find the text's
// language, then speaks the field's text without its last character ("For" for "Ford").
// The field's text is one run. A field that hides what is typed hands out no text, only
// as many masking characters as its value.
class AccessibleField final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    // Field edits and Return count as controlling signals of the field.
    explicit AccessibleField(QLineEdit *field) : QAccessibleWidget(field, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }
    // Only Normal echo counts as shown; PasswordEchoOnEdit counts as hidden even while typing.
    bool shows() const { return field()->echoMode() == QLineEdit::Normal; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // For the value, a shown field gives its text, and Password or PasswordEchoOnEdit give one '*'
    // per character ("abc" gives "***"). NoEcho gives nothing of its own and falls through to Qt's
    // answer. An empty description falls back to the placeholder.
    QString text(QAccessible::Text t) const override
    {
        QString said;
        if (t == QAccessible::Value) {
            if (shows())
                said = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                said = QString(field()->text().size(), QLatin1Char('*'));
        }
        if (said.isEmpty())
            said = QAccessibleWidget::text(t);
        if (said.isEmpty() && t == QAccessible::Description)
            said = field()->placeholderText();
        return said;
    }

    // Setting the value is ignored on a read-only field and refused unless the validator, if any,
    // answers Acceptable (Intermediate is refused too); whatever string validate() leaves in
    // `taken` is the one set.
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (field()->isReadOnly())
            return;
        QString taken = text;
        int at = 0;
        if (field()->validator() && field()->validator()->validate(taken, at) != QValidator::Acceptable)
            return;
        field()->setText(taken);
    }

    // passwordEdit follows shows(), so every echo mode other than Normal is reported as a password
    // field.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = field()->isReadOnly();
        state.passwordEdit = !shows();
        state.selectableText = true;
        return state;
    }

    // Text.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // For a shown, non-empty field, any offset lies in the single run 0..count: in "Ford", offset
    // 2 gives 0..4. A hidden or empty field gives an empty run at the offset.
    QString attributes(int offset, int *start, int *end) const override
    {
        if (!shows() || characterCount() == 0) {
            *start = *end = offset;
            return {};
        }
        *start = 0;
        *end = characterCount();
        return {};
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    // Hidden fields give no text here, so they get an empty rectangle.
    QRect characterRect(int offset) const override
    {
        const QString one = text(offset, offset + 1);
        if (one.isEmpty())
            return {};
        // From the caret's place, by the width of the text between it and the offset.
        const QFontMetrics metrics(field()->font());
        // (The field's caret box reaches a few pixels either side of the caret.)
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Worked case: "Ford" with the caret at 4 and offset 1 measures "ord" and goes left from
        // the caret's centre, landing on the left edge of 'o'; offsets at or after the caret
        // measure rightwards instead.
        const int cursor = field()->cursorPosition();
        const QString between = field()->text().mid(std::min(cursor, offset), std::abs(offset - cursor));
        const int x = caret.center().x() + (offset >= cursor ? 1 : -1) * metrics.horizontalAdvance(between);
        QRect r(x, caret.y(), metrics.horizontalAdvance(one), metrics.height());
        // Qt wants screen coordinates, so the rectangle built in field coordinates is moved to
        // global.
        r.moveTo(field()->mapToGlobal(r.topLeft()));
        return r;
    }
    // A line edit has at most one selection, index 0.
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    // The point arrives in screen coordinates and is mapped into the field before asking for the
    // offset.
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    // Any index but 0, or no selected text, leaves 0..0; otherwise the end is start plus length.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0 || !field()->hasSelectedText())
            return;
        *start = field()->selectionStart();
        *end = *start + field()->selectionLength();
    }
    // Reversed ranges and hidden fields give empty text, which also empties characterRect and the
    // boundary queries built on it.
    QString text(int start, int end) const override
    {
        if (start > end || !shows())
            return {};
        return field()->text().mid(start, end - start);
    }
    // Hidden fields answer -1..-1 with no text; otherwise the caret offset is resolved and Qt's
    // default splitting over text() does the rest.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (!shows())
            return hidden(start, end);
        return QAccessibleTextInterface::textBeforeOffset(at(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (!shows())
            return hidden(start, end);
        return QAccessibleTextInterface::textAfterOffset(at(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        if (!shows())
            return hidden(start, end);
        return QAccessibleTextInterface::textAtOffset(at(offset), type, start, end);
    }
    // Only selection 0 exists, so other indexes are ignored; the same holds for setSelection
    // below.
    void removeSelection(int index) override
    {
        if (index == 0)
            field()->deselect();
    }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            field()->setSelection(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    // Moving the caret to the end and then the start scrolls the end into view first and leaves
    // the caret, and the view, at the start.
    void scrollToSubstring(int start, int end) override
    {
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }

    // Editable text.
    void deleteText(int start, int end) override
    {
        if (!field()->isReadOnly())
            field()->setText(field()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString &text) override
    {
        if (!field()->isReadOnly())
            field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString &text) override
    {
        if (!field()->isReadOnly())
            field()->setText(field()->text().replace(start, end - start, text));
    }

private:
    // -2 stands for the caret.
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // -1 offsets with no text: the boundary answer for a field whose text is withheld.
    static QString hidden(int *start, int *end)
    {
        *start = *end = -1;
        return {};
    }
};

// Dynamic property set by ListCloseWatch when the popup hides, and cleared on the next turn.
constexpr const char *listJustClosed = "peldChoiceListJustClosed";

// Marks a drop-down whose list has just closed, for the rest of this turn of the event
// loop: the choice taken from the list comes after it closed, and the keyboard's return to
// the drop-down already reads it.
// Set for the rest of the turn in which an action entry was taken.
constexpr const char *actionTaken = "peldChoiceActionTaken";

// Parented to the box, so it goes with it; it filters the popup view but never consumes an event.
class ListCloseWatch final : public QObject {
public:
    ListCloseWatch(QComboBox *box, QWidget *view) : QObject(box), box_(box) { view->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            box_->setProperty(listJustClosed, true);
            // The reset runs with the box as context, so it is dropped if the box is destroyed
            // first.
            QTimer::singleShot(0, box_, [box = box_] { box->setProperty(listJustClosed, false); });
        }
        return false;
    }

private:
    QComboBox *box_;
};

// The dynamic property makes repeated calls for the same box hook it only once; the close watch is
// made only if the box has a view at that point.
void followChoice(QComboBox *box)
{
    if (box->property("peldChoiceFollowed").toBool())
        return;
    box->setProperty("peldChoiceFollowed", true);
    if (box->view())
        new ListCloseWatch(box, box->view());
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        // Only a choice moved by the keys on the closed drop-down: an open list speaks its
        // own entries, a choice taken from it is read as the keyboard comes back, and a
        // choice set by the program is no news.
        if (!box->hasFocus() || (box->view() && box->view()->isVisible()) || box->property(listJustClosed).toBool())
            return;
        // Taking an action entry marks the rest of the turn, so the change back to the previous
        // choice made in that same turn is not announced either.
        if (box->currentData(actionEntryRole).toBool()) {
            box->setProperty(actionTaken, true);
            QTimer::singleShot(0, box, [box] { box->setProperty(actionTaken, false); });
            return;
        }
        if (!box->property(actionTaken).toBool())
            announceText(box, shownChoice(box));
    });
}

// Non-widgets and editable drop-downs get nullptr, which leaves Qt's own forms in place.
QAccessibleInterface *accessibleWidgetsFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Only a frame no more particular form was found for (the search goes from the most
    // derived class up).
    if (className == QLatin1String("QFrame"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    // Matched by exact class name; a subclass reaches it as the search walks up its classes.
    if (className == QLatin1String("QLineEdit"))
        return new AccessibleField(static_cast<QLineEdit *>(object));
    // Matched by cast, so any class name of a drop-down, even the first one tried, takes this
    // form; making the form is also what starts following its choices.
    if (auto *box = qobject_cast<QComboBox *>(object)) {
        if (box->isEditable())
            return nullptr;
        followChoice(box);
        return new AccessibleChoice(box);
    }
    return nullptr;
}

} // namespace

// Index -1 (nothing chosen) shows the placeholder instead of empty text.
QString shownChoice(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

void exposeAccessibleWidgets()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&accessibleWidgetsFactory);
}

namespace {

// Parented to the view and filtering it; the same work as enterOnCurrentRow, but run on every
// focus-in.
class CurrentRowTeller final : public QObject {
public:
    explicit CurrentRowTeller(QAbstractItemView *view) : QObject(view), view_(view) { view->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view_ && event->type() == QEvent::FocusIn && view_->model()) {
            QAbstractItemModel *model = view_->model();
            if (!view_->currentIndex().isValid() && model->rowCount(view_->rootIndex()) > 0)
                view_->setCurrentIndex(model->index(0, 0, view_->rootIndex()));
            // Deferred to the next turn so the row's focus is told after Qt's focus for the view
            // itself; by then the view must still have the keyboard, a valid current row and an
            // active accessibility bus.
            QTimer::singleShot(0, this, [this] {
                if (!view_ || !view_->hasFocus() || !view_->currentIndex().isValid() || !QAccessible::isActive())
                    return;
                QAccessibleEvent told(view_, QAccessible::Focus);
                // The current row number is given as the child index; the column is not used.
                told.setChild(view_->currentIndex().row());
                QAccessible::updateAccessibility(&told);
            });
        }
        return false;
    }

private:
    QPointer<QAbstractItemView> view_;
};

} // namespace

// A null view is ignored; each call adds another teller, so calling twice tells the row twice.
void tellCurrentRowOnEntry(QAbstractItemView *view)
{
    if (view)
        new CurrentRowTeller(view);
}

} // namespace peld

