#include "ui/records/notice_host.h"

#include <QTimer>

namespace peld {

NoticeHost::NoticeHost(QWidget *window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("noticeHost"));
}

NoticeHost *NoticeHost::of(QWidget *anyWidget)
{
    QWidget *window = anyWidget ? anyWidget->window() : nullptr;
    if (!window)
        return nullptr;
    if (auto *host = window->findChild<NoticeHost *>(QStringLiteral("noticeHost"), Qt::FindDirectChildrenOnly))
        return host;
    return new NoticeHost(window);
}

void NoticeHost::post(const QString &text, int durationMs)
{
    queue_.append({text, durationMs});
    follow(Notice::of(window_));
    if (!shown_ || !shown_->isVisible())
        showNext();
}

void NoticeHost::follow(Notice *notice)
{
    // A notice posted straight through Notice (not queued) holds the next one back too.
    if (!notice || notice == shown_)
        return;
    shown_ = notice;
    connect(notice->timer(), &QTimer::timeout, this, &NoticeHost::showNext);
}

QString NoticeHost::current() const { return shown_ && shown_->isVisible() ? shown_->text() : QString(); }

void NoticeHost::dismissCurrent()
{
    if (shown_) {
        shown_->timer()->stop();
        shown_->hide();
    }
    showNext();
}

void NoticeHost::showNext()
{
    if (queue_.isEmpty())
        return;
    const Pending next = queue_.takeFirst();
    Notice *notice = Notice::post(window_, next.text);
    notice->timer()->start(next.durationMs);
    follow(notice);
}

void queueNotice(QWidget *anyWidget, const QString &text)
{
    if (NoticeHost *host = NoticeHost::of(anyWidget))
        host->post(text);
}

} // namespace peld
