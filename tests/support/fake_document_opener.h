#pragma once

#include "platform/document_opener.h"

#include <QStringList>

namespace peld::test {

// A document opener that records what it was asked to open and answers with `failWith`
// (nothing: opened).
class FakeDocumentOpener final : public DocumentOpener {
public:
    QStringList opened;
    std::optional<QString> failWith;

    std::optional<QString> open(const QString &filePath) override
    {
        opened.append(filePath);
        return failWith;
    }
};

} // namespace peld::test
