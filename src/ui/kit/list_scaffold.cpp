#include "ui/kit/list_scaffold.h"

#include "ui/common/progress_ring.h"
#include "ui/common/text_blocks.h"
#include "ui/kit/record_list_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace peld {

namespace {

QWidget *centred(QWidget *part, int margin)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addStretch();
    // A text takes the page's width up to its own widest and wraps in it: aligned in its
    // row, a wrapped label would be laid out at its hint's width and cut short.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(part, qobject_cast<QLabel *>(part) ? 1 : 0);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch(2);
    return page;
}

QLabel *centredText(const QString &text)
{
    QLabel *label = paragraph(text);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(560);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ListScaffold::ListScaffold(RecordListModelBase *model, QWidget *body, const QString &emptyText, QWidget *parent)
    : QStackedWidget(parent), model_(model), loading_(new ProgressRing(36)), error_(centredText(QString())),
      empty_(centredText(emptyText)), body_(body)
{
    setObjectName(QStringLiteral("listScaffold"));
    error_->setObjectName(QStringLiteral("listError"));
    empty_->setObjectName(QStringLiteral("listEmpty"));
    loading_->setAccessibleName(tr("Loading"));
    addWidget(centred(loading_, 24));
    addWidget(centred(error_, 24));
    addWidget(centred(empty_, 24));
    addWidget(body_);
    connect(model_, &RecordListModelBase::stateChanged, this, &ListScaffold::follow);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListScaffold::follow);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ListScaffold::follow);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListScaffold::follow);
    follow();
}

void ListScaffold::setEmptyText(const QString &text)
{
    empty_->setText(text);
    follow();
}

ListScaffold::Page ListScaffold::page() const { return Page(currentIndex()); }

void ListScaffold::follow()
{
    Page page = Page::body;
    switch (model_->state()) {
    case RecordListModelBase::State::loading:
        page = Page::loading;
        break;
    case RecordListModelBase::State::failed:
        error_->setText(errorLine(model_->errorText()));
        page = Page::error;
        break;
    case RecordListModelBase::State::ready:
        // Without an empty text the body says itself that there is nothing.
        page = model_->rowCount() == 0 && !empty_->text().isEmpty() ? Page::empty : Page::body;
        break;
    }
    const bool hadFocus = currentWidget() && currentWidget()->isAncestorOf(focusWidget());
    const bool changed = currentIndex() != int(page);
    setCurrentIndex(int(page));
    if (hadFocus)
        setFocus();
    if (changed)
        Q_EMIT pageChanged(page);
}

} // namespace peld
