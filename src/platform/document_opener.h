#pragma once

#include <QString>

#include <optional>

namespace peld {

// Hands a file to the program the system uses for its kind (a PDF viewer, an image
// viewer). Gives nothing when a program took it, else the owner's sentence saying why
// it could not be opened.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;

    virtual std::optional<QString> open(const QString &filePath) = 0;
};

// The opener of the desktop (QDesktopServices).
class SystemDocumentOpener final : public DocumentOpener {
public:
    std::optional<QString> open(const QString &filePath) override;
};

} // namespace peld
