#pragma once

#include "ui/common/notice.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace peld {

// The notices of one window, one after the other: a notice posted while another shows
// waits for its turn instead of replacing it, so "Copied ..." never hides "Could not
// save: ...". Made on first use, owned by the window.
//
//     NoticeHost::of(this)->post(tr("Copied %1").arg(text));
class NoticeHost final : public QObject {
    Q_OBJECT

public:
    // The host of the window holding `anyWidget` (null for null).
    static NoticeHost *of(QWidget *anyWidget);

    // Shows `text` (plain text) for `durationMs` once the notices before it are done.
    void post(const QString &text, int durationMs = Notice::durationMs);

    // The text shown now, or nothing.
    QString current() const;
    // How many wait behind it.
    int waiting() const { return int(queue_.size()); }
    // Ends the current notice early; the next one shows.
    void dismissCurrent();

private:
    explicit NoticeHost(QWidget *window);
    void showNext();
    void follow(Notice *notice);

    struct Pending {
        QString text;
        int durationMs;
    };
    QWidget *window_;
    QList<Pending> queue_;
    QPointer<Notice> shown_;
};

// Shorthand for NoticeHost::of(anyWidget)->post(text).
void queueNotice(QWidget *anyWidget, const QString &text);

} // namespace peld
