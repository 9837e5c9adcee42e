// Feeds arbitrary bytes to the sync bundle reader: opening walks every header, then the
// document and every entry are copied out into a scratch folder. Only our own
// BundleError/FileAccessError may come out, and nothing may land outside the folder.

#include "core/errors.h"
#include "sync/bundle_reader.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    try {
        std::unique_ptr<peld::BundleReader> reader = peld::BundleReader::read(std::move(buffer));
        try {
            reader->readDocument();
        } catch (const peld::UserError &) {
        }
        int n = 0;
        for (auto it = reader->entries().cbegin(); it != reader->entries().cend(); ++it) {
            // The target is always ours, whatever the entry calls itself.
            const QString target = scratch.filePath(QStringLiteral("entry-%1").arg(n++));
            try {
                reader->extractTo(it.key(), target);
            } catch (const peld::UserError &) {
            }
            QFile::remove(target);
        }
        reader->close();
    } catch (const peld::UserError &) {
    }
    if (QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() != 0)
        std::abort();
    return 0;
}
