#pragma once

#include <QFuture>
#include <QString>

namespace peld {

// The system clipboard. Putting text there is asynchronous on some platforms, so the
// caller waits for the future before saying it was copied; a failure arrives in it.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QFuture<void> setText(const QString &text) = 0;
};

// The clipboard of the running application (QClipboard).
class SystemClipboard final : public Clipboard {
public:
    QFuture<void> setText(const QString &text) override;
};

} // namespace peld
