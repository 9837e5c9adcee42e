#include "ui/common/notice_host.h"

#include "core/errors.h"
#include "ui/common/notice.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace peld {

namespace {
constexpr int shortestMs = 4000;
constexpr int longestMs = 10000;
constexpr int perCharacterMs = 50;
} // namespace

int NoticeHost::durationFor(const QString &text)
{
    return qBound(shortestMs, 1000 + perCharacterMs * int(text.size()), longestMs);
}

NoticeHost::NoticeHost(QWidget *window) : QObject(window), window_(window), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("noticeHost"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &NoticeHost::showNext);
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

// Counts a notice shown in a window that is itself not shown yet, so that one does not
// replace another before the window appears.
bool NoticeHost::showing() const { return shown_ && label_ && !label_->isHidden(); }

void NoticeHost::post(const QString &text, NoticeKind kind, const QString &topic)
{
    const Entry entry{text, kind, topic.isEmpty() ? text : topic};
    const auto sameTopicInfo = [&entry](const Entry &other) {
        return other.kind == NoticeKind::info && other.topic == entry.topic;
    };
    if (kind == NoticeKind::failure) {
        const auto sameFailure = [&text](const Entry &other) {
            return other.kind == NoticeKind::failure && other.text == text;
        };
        if ((showing() && sameFailure(*shown_)) || std::any_of(queue_.cbegin(), queue_.cend(), sameFailure))
            return;
    } else {
        if (showing() && sameTopicInfo(*shown_)) {
            show(entry);
            return;
        }
        queue_.removeIf(sameTopicInfo);
    }
    queue_.append(entry);
    if (!showing())
        showNext();
}

void NoticeHost::withdraw(const QString &topic)
{
    const auto ofTopic = [&topic](const Entry &entry) {
        return entry.kind == NoticeKind::info && entry.topic == topic;
    };
    queue_.removeIf(ofTopic);
    if (showing() && ofTopic(*shown_))
        showNext();
}

QString NoticeHost::current() const { return showing() ? shown_->text : QString(); }

std::optional<NoticeKind> NoticeHost::currentKind() const
{
    return showing() ? std::optional<NoticeKind>(shown_->kind) : std::nullopt;
}

void NoticeHost::dismissCurrent()
{
    timer_->stop();
    showNext();
}

void NoticeHost::show(const Entry &entry)
{
    if (!label_)
        label_ = new Notice(window_);
    shown_ = entry;
    label_->present(entry.text);
    timer_->start(durationFor(entry.text));
}

void NoticeHost::showNext()
{
    if (queue_.isEmpty()) {
        timer_->stop();
        shown_.reset();
        if (label_)
            label_->hide();
        return;
    }
    show(queue_.takeFirst());
}

void showNotice(QWidget *anyWidget, const QString &text, NoticeKind kind, const QString &topic)
{
    if (NoticeHost *host = NoticeHost::of(anyWidget))
        host->post(text, kind, topic);
}

void showSaveFailed(QWidget *anyWidget, const std::exception &error)
{
    showNotice(anyWidget, QObject::tr("Could not save: %1").arg(errorText(error)), NoticeKind::failure);
}

QString copiedNoticeTopic() { return QStringLiteral("copied"); }

void withdrawNotices(QWidget *anyWidget, const QString &topic)
{
    if (NoticeHost *host = NoticeHost::of(anyWidget))
        host->withdraw(topic);
}

} // namespace peld
