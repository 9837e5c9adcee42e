#pragma once

#include "core/errors.h"
#include "platform/file_picker.h"

#include <QList>
#include <QFuture>

namespace peld::test {

// A file picker that answers with what the test set: the chosen files (empty: the owner
// cancelled) or, with `failWith`, a failure. It records each request.
class FakeFilePicker final : public FilePicker {
public:
    QStringList answer;
    QString failWith;
    QList<FilePickRequest> requests;

    QFuture<QStringList> pickFiles(QWidget *, const FilePickRequest &request) override
    {
        requests.append(request);
        if (!failWith.isEmpty())
            return QtFuture::makeExceptionalFuture<QStringList>(std::make_exception_ptr(UserError(failWith)));
        return QtFuture::makeReadyFuture(answer);
    }
};

} // namespace peld::test
