#pragma once

#include "frame/sample/sample_session.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "support/await.h"
#include "support/fake_root_services.h"
#include "support/repository_fixture.h"

#include <QStringList>

#include <memory>

namespace peld::test {

// Its records are a real empty database of their own, with empty photo and document
// folders; the steps the root drives on it go through the logging double.
class FakeSampleSession final : public SampleSession {
public:
    explicit FakeSampleSession(QStringList &log) : log_(log), database_(log, QStringLiteral("sampleDb")) {}

    RecordDatabase &database() override { return database_; }
    VehicleRepository &repository() override { return records_.repo; }
    PhotoService &photoService() override { return *photos_; }
    DocumentService &documentService() override { return *documents_; }
    QCoro::Task<void> close() override
    {
        log_ << QStringLiteral("sample.close");
        co_return;
    }

private:
    QStringList &log_;
    FakeRecordDatabase database_;
    RepositoryFixture records_;
    std::unique_ptr<PhotoService> photos_ =
        await(PhotoService::createIn(records_.repo, records_.dir.filePath(QStringLiteral("photos"))));
    std::unique_ptr<DocumentService> documents_ =
        await(DocumentService::createIn(records_.repo, records_.dir.filePath(QStringLiteral("documents"))));
};

} // namespace peld::test
