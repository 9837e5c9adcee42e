#include "ui/kit/form_field.h"

#include "frame/format/money_input_formatter.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/accessibility/announce.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/choice_box.h"
#include "ui/common/field_hint.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/common/text_blocks.h"
#include "ui/common/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

namespace {

// Opens a picked-only field on a click and on the keys that open its kind.
class TapOpener : public QObject {
public:
    TapOpener(QLineEdit *line, Opens what, std::function<void()> open)
        : QObject(line), what_(what), open_(std::move(open))
    {
        line->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            open_();
            return true;
        }
        if (event->type() == QEvent::KeyPress && opensOn(*static_cast<QKeyEvent *>(event))) {
            open_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool opensOn(const QKeyEvent &key) const
    {
        switch (key.key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: return true;
        case Qt::Key_F4: return what_ == Opens::list;
        case Qt::Key_Down: return what_ == Opens::list && key.modifiers() & Qt::AltModifier;
        default: return false;
        }
    }

    Opens what_;
    std::function<void()> open_;
};

} // namespace

FormField::FormField(const QString &label, QWidget *editor, Need need, QWidget *parent)
    : QWidget(parent), editor_(editor), need_(need), label_(paragraph(QString())),
      hint_(fieldHint(QString())), message_(new ErrorLine(editor))
{
    exposeAccessibleWidgets();
    label_->setBuddy(editor);
    setLabel(label);
    describeEditor();
    watchEditor();
    hint_->hide();

    // As tall as its parts: a form's spare height goes below the fields, not between them.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    noMargins(layout);
    layout->setSpacing(Spacing::gap::compact);
    layout->addWidget(label_);
    layout->addWidget(editor);
    layout->addWidget(hint_);
    layout->addWidget(message_);
}

void FormField::setLabel(const QString &label)
{
    QString name = label;
    if (name.endsWith(QLatin1String(" *")))
        name.chop(2);
    label_->setText(need_ == required ? name + QStringLiteral(" *") : label);
    editor_->setAccessibleName(name);
    // Heard as the editor's label: without the " *", which a screen reader says as "star"
    // (the editor's description says it is required).
    label_->setAccessibleName(name);
}

void FormField::watchEditor()
{
    // A message shown after a refused save goes as soon as the owner has put it right.
    const auto recheck = [this] {
        if (message_->isHidden() || !check_)
            return;
        if (const std::optional<QString> problem = check_(); problem != std::optional<QString>(message_->text()))
            showMessage(problem);
    };
    // "Required field" is said only while the field is empty, as a date's "Required" is.
    const auto refill = [this, recheck] {
        recheck();
        if (need_ == required && describedEmpty_ != editorEmpty())
            describeEditor();
    };
    if (auto *line = qobject_cast<QLineEdit *>(editor_))
        connect(line, &QLineEdit::textChanged, this, refill);
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(editor_))
        connect(lines, &QPlainTextEdit::textChanged, this, refill);
    else if (auto *box = qobject_cast<QComboBox *>(editor_))
        connect(box, &QComboBox::currentIndexChanged, this, refill);
}

bool FormField::editorEmpty() const
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor_))
        return line->text().trimmed().isEmpty();
    if (const auto *lines = qobject_cast<const QPlainTextEdit *>(editor_))
        return lines->toPlainText().trimmed().isEmpty();
    if (const auto *box = qobject_cast<const QComboBox *>(editor_))
        return box->currentIndex() < 0 || box->currentText().isEmpty();
    return true;
}

void FormField::describeEditor()
{
    // A screen reader landing on the field hears whether it is required and its hint; after
    // a refused save, what is wrong too: the message line adds it to this.
    QStringList parts;
    describedEmpty_ = editorEmpty();
    if (need_ == required && describedEmpty_)
        parts << tr("Required field");
    if (!hint_->text().isEmpty())
        parts << hint_->text();
    const QString error = message_->error();
    if (!error.isEmpty())
        message_->clearError();
    editor_->setAccessibleDescription(parts.join(QStringLiteral(". ")));
    if (!error.isEmpty())
        message_->describe(error);
}

void FormField::setHint(const QString &hint)
{
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
    describeEditor();
}

std::optional<QString> FormField::check()
{
    const std::optional<QString> problem = check_ ? check_() : std::nullopt;
    showMessage(problem);
    return problem;
}

void FormField::showMessage(const std::optional<QString> &message)
{
    // The form announces what a refused save found (FormCheck::run).
    message_->describe(message.value_or(QString()));
}

QString FormField::message() const { return message_->isVisible() ? message_->text() : QString(); }

FormField *FormCheck::add(FormField *field)
{
    fields_.append(field);
    return field;
}

QList<FormField *> FormCheck::run()
{
    QList<FormField *> failing;
    for (FormField *field : std::as_const(fields_)) {
        if (field->check())
            failing.append(field);
    }
    if (failing.isEmpty())
        return failing;
    FormField *first = failing.constFirst();
    for (QWidget *w = first->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(first, 0, 24);
            break;
        }
    }
    // The keyboard to the field, then its problem said once (not also read with it).
    first->messageLabel()->sayAtField(first->messageLabel()->text());
    return failing;
}

std::optional<QString> requiredText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QObject::tr("Required");
    return std::nullopt;
}

void addMoneySign(QLineEdit *edit, const QString &sign)
{
    const QString text = sign + u' ';
    auto *prefix = new QLabel(text, edit);
    prefix->setObjectName(QStringLiteral("prefix"));
    prefix->setTextFormat(Qt::PlainText);
    prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(edit);
    layout->setContentsMargins(Spacing::padding::fieldText, Spacing::none, Spacing::none, Spacing::none);
    layout->addWidget(prefix);
    layout->addStretch();
    // Past the prefix and its space (a label's size leaves a last space out); elsewhere the
    // room every field's text has inside its ring.
    QMargins margins = lineTextMargins();
    margins.setLeft(layout->contentsMargins().left() + prefix->fontMetrics().horizontalAdvance(text));
    edit->setTextMargins(margins);
}

namespace {

// A field without the keyboard shows the start of its text, as a form is read, not the
// end where the caret last stood. Leaving the window or opening a menu keeps the caret.
class StartShownUnfocused : public QObject {
public:
    explicit StartShownUnfocused(QLineEdit *line) : QObject(line)
    {
        line->setCursorPosition(0);
        line->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A field that is being destroyed loses the keyboard too, once it is no longer a
            // line edit: the cast then finds none.
            auto *line = qobject_cast<QLineEdit *>(watched);
            if (line && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                line->setCursorPosition(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QLineEdit *lineEditor(const QString &text)
{
    auto *editor = new QLineEdit(text);
    editor->setClearButtonEnabled(false);
    new StartShownUnfocused(editor);
    return editor;
}

QLineEdit *digitsEditor(const QString &text)
{
    QLineEdit *edit = lineEditor(text);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

QLineEdit *moneyEditor(const QString &text, const QString &sign)
{
    QLineEdit *edit = lineEditor(text);
    edit->setValidator(new MoneyInputFormatter(edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addMoneySign(edit, sign);
    return edit;
}

std::optional<qint64> wholeNumber(const QString &text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QComboBox *choiceEditor(const QStringList &items, const std::optional<QString> &current)
{
    auto *box = new ChoiceBox;
    box->addItems(items);
    box->setPlaceholderText(QObject::tr("Choose"));
    box->setCurrentIndex(current ? int(items.indexOf(*current)) : -1);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setFocusPolicy(Qt::StrongFocus);
    takeWheelOnlyWhenFocused(box);
    return box;
}

std::optional<QString> chosenItem(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentText();
}

std::optional<QString> requiredChoice(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return QObject::tr("Required");
    return std::nullopt;
}

QWidget *withUnitBeside(QLineEdit *number, QComboBox *unit)
{
    unit->setFixedWidth(104);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    noMargins(layout);
    layout->setSpacing(Spacing::gap::normal);
    layout->addWidget(number, 1);
    layout->addWidget(unit);
    row->setFocusProxy(number);
    return row;
}

QWidget *withBeside(QWidget *editor, QWidget *beside)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    noMargins(layout);
    layout->setSpacing(Spacing::gap::normal);
    layout->addWidget(editor, 1, Qt::AlignVCenter);
    layout->addWidget(beside, 0, Qt::AlignVCenter);
    row->setFocusProxy(editor);
    return row;
}

void openOnTap(QLineEdit *line, Opens what, std::function<void()> open)
{
    line->setReadOnly(true);
    line->setCursor(Qt::PointingHandCursor);
    new TapOpener(line, what, std::move(open));
}

QPlainTextEdit *linesEditor(int lines, const QString &text)
{
    auto *editor = new QPlainTextEdit(text);
    editor->setTabChangesFocus(true);
    const int line = editor->fontMetrics().lineSpacing();
    editor->setFixedHeight(lines * line + 2 * int(editor->document()->documentMargin()) + 8);
    return editor;
}

} // namespace peld
