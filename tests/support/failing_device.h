#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace peld::test {

// A device that fails part-way, as a full disk or a failing drive does: writing takes
// the first `limit` bytes and then fails; reading gives the first `limit` bytes of
// `content` and then fails (a `content` no longer than `limit` reads to its end). For
// the copy, restore and export paths that write to or read from a QIODevice.
class FailingDevice final : public QIODevice {
public:
    explicit FailingDevice(qint64 limit, QByteArray content = {}) : limit_(limit), content_(std::move(content)) {}

    // What was written before the failure.
    const QByteArray &written() const { return written_; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return std::max<qint64>(0, std::min<qint64>(limit_, content_.size()) - read_) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 end = std::min<qint64>(limit_, content_.size());
        if (read_ >= end) {
            if (end == content_.size())
                return -1; // the end of the content
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(maxSize, end - read_);
        std::copy_n(content_.constData() + read_, n, data);
        read_ += n;
        return n;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = limit_ - written_.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(room, size);
        written_.append(data, n);
        return n;
    }

private:
    qint64 limit_;
    QByteArray content_;
    QByteArray written_;
    qint64 read_ = 0;
};

} // namespace peld::test
