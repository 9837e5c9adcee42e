#include "ui/kit/record_card.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "platform/clipboard.h"
#include "ui/common/icons.h"
#include "ui/common/menu_keys.h"
#include "ui/common/theme.h"
#include "ui/common/notice_host.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"

#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace peld {

namespace {

constexpr int lineIconSize = 18;

QToolButton *smallButton(const QString &iconName, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setProperty("peldIcon", iconName);
    button->setIcon(materialIcon(iconName, Theme::current().primary, lineIconSize));
    button->setIconSize(QSize(lineIconSize, lineIconSize));
    // The tip often names record text ("Copy 01234 567890").
    setPlainToolTip(button, toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

RecordCard::RecordCard(const QString &iconName, const QString &title, QWidget *parent)
    : QFrame(parent), iconName_(iconName), icon_(new QLabel), title_(new QLabel(title)),
      menuButton_(smallButton(QStringLiteral("more_vert"), tr("More actions"))), menu_(new QMenu(this)),
      header_(new QHBoxLayout), lines_(new QVBoxLayout)
{
    setRole(this, "card");
    setFocusPolicy(Qt::StrongFocus);
    exposeAccessibleControl();
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);

    setWrappingText(title_, title);
    setRole(title_, "title");
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    menuButton_->setIconSize(QSize(22, 22));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setMenu(menu_);
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    connect(menu_->addAction(tr("Edit")), &QAction::triggered, this, &RecordCard::editRequested);
    connect(menu_->addAction(tr("Delete")), &QAction::triggered, this, &RecordCard::deleteRequested);
    startOnFirstEntry(menu_);

    header_->setSpacing(Spacing::gap::items);
    header_->addWidget(icon_, 0, Qt::AlignTop);
    header_->addWidget(title_, 1);
    header_->addWidget(menuButton_, 0, Qt::AlignTop);

    lines_->setSpacing(Spacing::gap::lines);
    noMargins(lines_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::recordCard);
    layout->setSpacing(Spacing::gap::normal);
    layout->addLayout(header_);
    layout->addLayout(lines_);
    refreshIcons();
}

QLabel *RecordCard::addLine(const QString &iconName, const std::optional<QString> &text, const LineOptions &options)
{
    if (!text || text->trimmed().isEmpty())
        return nullptr;
    auto *row = new QHBoxLayout;
    noMargins(row);
    row->setSpacing(Spacing::gap::parts);
    auto *icon = new QLabel;
    auto *label = new QLabel;
    setWrappingText(label, *text);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    Line line{iconName, icon, label, nullptr, nullptr};
    if (options.link) {
        line.open = smallButton(QStringLiteral("open_in_new"),
                                options.openToolTip.isEmpty() ? tr("Open %1").arg(isolated(*text)) : options.openToolTip);
        const QUrl link = *options.link;
        const OpenAddress open = options.open ? options.open : OpenAddress(openWithPlatform);
        connect(line.open, &QToolButton::clicked, this, [this, link, open] {
            if (!open(link))
                showNotice(this, tr("Could not open %1").arg(link.toDisplayString()), NoticeKind::failure);
        });
        row->addWidget(line.open, 0, Qt::AlignTop);
    }
    if (options.copy) {
        line.copy = smallButton(QStringLiteral("content_copy"),
                                options.copyToolTip.isEmpty() ? tr("Copy %1").arg(isolated(*text)) : options.copyToolTip);
        Clipboard *clipboard = options.copy;
        const QString copied = options.copyText.value_or(*text);
        connect(line.copy, &QToolButton::clicked, this, [this, clipboard, copied] { copy(clipboard, copied); });
        row->addWidget(line.copy, 0, Qt::AlignTop);
    }
    lines_->addLayout(row);
    lineParts_.append(line);
    refreshIcons();
    return label;
}

void RecordCard::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, rect(), 12);
    }
}

QLabel *RecordCard::addText(const QString &text)
{
    auto *label = new QLabel;
    setWrappingText(label, text);
    // Flush with the title: past the card's icon and the header's gap.
    label->setContentsMargins(24 + header_->spacing(), 0, 0, 0);
    lines_->addWidget(label);
    return label;
}

void RecordCard::addTrailing(QWidget *widget) { header_->insertWidget(header_->indexOf(menuButton_), widget, 0, Qt::AlignTop); }

void RecordCard::copy(Clipboard *clipboard, const QString &text)
{
    [](RecordCard *card, Clipboard *board, QString copied) -> QCoro::Task<void> {
        const LifeGuard alive = guardedBy(card);
        QString notice;
        NoticeKind kind = NoticeKind::info;
        try {
            co_await board->setText(copied);
            notice = tr("Copied %1").arg(isolated(copied));
        } catch (const std::exception &e) {
            notice = tr("Could not copy: %1").arg(errorText(e));
            kind = NoticeKind::failure;
        }
        if (alive)
            showNotice(card, notice, kind, copiedNoticeTopic());
    }(this, clipboard, text);
}

QString RecordCard::title() const { return wrappedText(title_); }

QStringList RecordCard::lines() const
{
    QStringList texts;
    for (const Line &line : lineParts_)
        texts.append(wrappedText(line.text));
    return texts;
}

QToolButton *RecordCard::copyButton(int line) const { return lineParts_.value(line).copy; }
QToolButton *RecordCard::openButton(int line) const { return lineParts_.value(line).open; }

void RecordCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
    QFrame::mouseReleaseEvent(event);
}

void RecordCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated();
        return;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested();
        return;
    case Qt::Key_Menu:
        menuButton_->showMenu();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void RecordCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
    QFrame::changeEvent(event);
}

void RecordCard::refreshIcons()
{
    const Theme &theme = Theme::current();
    icon_->setPixmap(materialPixmap(iconName_, theme.primary, 24, devicePixelRatioF()));
    menuButton_->setIcon(materialIcon(QStringLiteral("more_vert"), theme.onSurfaceVariant, 22));
    for (const Line &line : std::as_const(lineParts_)) {
        line.icon->setPixmap(materialPixmap(line.iconName, theme.onSurfaceVariant, lineIconSize, devicePixelRatioF()));
        for (QToolButton *button : {line.copy, line.open}) {
            if (button)
                button->setIcon(materialIcon(button->property("peldIcon").toString(), theme.primary, lineIconSize));
        }
    }
}

} // namespace peld
