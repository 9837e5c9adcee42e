// Feeds arbitrary text to the sync document reader and the file-list reader: either may
// refuse (the reader with a SyncError), neither may crash, and every file name the list
// reader gives must pass the file-name rule.

#include "core/errors.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "records/stored_file_name.h"
#include "sync/sync_document.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        peld::sync_document::read(text);
    } catch (const peld::SyncError &) {
    }
    const peld::sync_document::FileNames names = peld::sync_document::liveFileNames(text);
    for (const QString &name : names.photos) {
        if (!peld::isSafeFileName(name, peld::PhotoService::photoExtensions()))
            std::abort();
    }
    for (const QString &name : names.documents) {
        if (!peld::isSafeFileName(name, peld::DocumentService::documentExtensions()))
            std::abort();
    }
    return 0;
}
