#include "ui/records/make_picker_dialog.h"

#include "records/make_filter.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/accessibility/announce.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>

namespace peld {

MakePickerDialog::MakePickerDialog(const QString &currentMake, QStringList makes, QWidget *parent)
    : QDialog(parent), current_(currentMake.trimmed().toLower()), makes_(std::move(makes)), search_(new QLineEdit),
      model_(new QStringListModel(this)), list_(new QListView), noMatch_(new QLabel(tr("No matching make."))),
      body_(new QStackedWidget)
{
    setObjectName(QStringLiteral("makePicker"));
    setWindowTitle(tr("Choose a make"));

    auto *heading = new QLabel(tr("Choose a make"));
    heading->setTextFormat(Qt::PlainText);
    setRole(heading, "heading");
    QLabel *hint = paragraph(tr("If the make you are looking for is not in the list, you can add your own makes in "
                                "Settings > Vehicle manufacturers."),
                             "small");

    search_->setObjectName(QStringLiteral("makeSearch"));
    search_->setPlaceholderText(tr("Type to search"));
    search_->setAccessibleName(tr("Search makes"));
    search_->setClearButtonEnabled(true);
    search_->addAction(materialIcon(QStringLiteral("search"), Theme::current().onSurfaceVariant),
                       QLineEdit::LeadingPosition)
        ->setText(tr("Search"));
    search_->installEventFilter(this);

    list_->setObjectName(QStringLiteral("makeList"));
    list_->setModel(model_);
    list_->setAccessibleName(tr("Makes"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setSpacing(Spacing::gap::hairline);
    // Tab from the search reaches the list; Enter there takes the make.
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, &MakePickerDialog::choose);
    connect(list_, &QListView::activated, this, &MakePickerDialog::choose);

    noMatch_->setObjectName(QStringLiteral("noMatchingMake"));
    noMatch_->setTextFormat(Qt::PlainText);
    noMatch_->setAlignment(Qt::AlignCenter);
    setRole(noMatch_, "secondary");
    body_->addWidget(list_);
    body_->addWidget(noMatch_);

    auto *cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    setVariant(cancel, "text");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *content = new QWidget;
    content->setFixedSize(420, 460);
    auto *column = new QVBoxLayout(content);
    packTight(column);
    column->addWidget(hint);
    column->addSpacing(Spacing::gap::items);
    column->addWidget(search_);
    column->addSpacing(Spacing::gap::normal);
    column->addWidget(body_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::dialog);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(heading);
    layout->addWidget(content);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(search_, &QLineEdit::textChanged, this, &MakePickerDialog::refilter);
    refilter();
    search_->setFocus();
}

QStringList MakePickerDialog::shownMakes() const { return model_->stringList(); }

bool MakePickerDialog::showsNoMatch() const { return body_->currentWidget() == noMatch_; }

void MakePickerDialog::refilter()
{
    const QStringList shown = filterMakes(makes_, search_->text());
    model_->setStringList(shown);
    body_->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(noMatch_) : list_);
    for (int row = 0; row < shown.size(); ++row) {
        if (shown.at(row).toLower() == current_) {
            const QModelIndex index = model_->index(row);
            list_->setCurrentIndex(index);
            list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
    list_->clearSelection();
    list_->setCurrentIndex({});
}

void MakePickerDialog::choose(const QModelIndex &index)
{
    if (!index.isValid() || chosen_)
        return;
    chosen_ = index.data().toString();
    accept();
}

bool MakePickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Entered, the list says the make it is on (the current make), not only how many it holds.
    if (watched == list_ && event->type() == QEvent::FocusIn)
        enterOnCurrentRow(list_);
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int rows = model_->rowCount();
        const int at = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            if (rows == 0)
                return true;
            const int next = key->key() == Qt::Key_Down ? std::min(at + 1, rows - 1) : std::max(at - 1, 0);
            list_->setCurrentIndex(model_->index(next));
            // The keyboard stays in the search: the make the arrows reached is said there.
            announceText(search_, model_->index(next).data().toString());
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (at >= 0)
                choose(model_->index(at));
            else if (rows == 1)
                choose(model_->index(0));
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QFuture<std::optional<QString>> showMakePicker(QWidget *parent, const QString &currentMake, const QStringList &makes)
{
    auto *dialog = new MakePickerDialog(currentMake, makes, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QFuture<std::optional<QString>> answer = dialogAnswer<std::optional<QString>>(
        dialog,
        [dialog](int result) { return result == QDialog::Accepted ? dialog->chosen() : std::nullopt; },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    return answer;
}

} // namespace peld
