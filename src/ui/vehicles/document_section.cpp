#include "ui/vehicles/document_section.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "frame/format/date_format.h"
#include "platform/document_opener.h"
#include "records/document_service.h"
#include "records/file_store.h"
#include "store/vehicle_repository.h"
#include "ui/common/icons.h"
#include "ui/common/menu_keys.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/common/notice_host.h"
#include "ui/common/record_text.h"
#include "ui/common/spacing.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/detail_section.h"
#include "ui/vehicles/document_details_dialog.h"

#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <QPushButton>
#include <QVBoxLayout>

namespace peld {

QString documentSizeText(std::optional<qint64> bytes)
{
    if (!bytes)
        return {};
    const qint64 n = *bytes;
    if (n < 1024)
        return QStringLiteral("%1 B").arg(n);
    if (n >= 1024 * 1024)
        return formatFixed(double(n) / (1024 * 1024), 1) + QStringLiteral(" MB");
    return formatFixed(double(n) / 1024, 0) + QStringLiteral(" KB");
}

QString documentIconName(const QString &fileName)
{
    struct Kind {
        QStringList endings;
        const char *icon;
    };
    static const QList<Kind> kinds{
        {{QStringLiteral(".pdf")}, "picture_as_pdf"},
        {{QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".ods"), QStringLiteral(".csv")},
         "table_chart"},
        {{QStringLiteral(".doc"), QStringLiteral(".docx"), QStringLiteral(".odt"), QStringLiteral(".rtf"),
          QStringLiteral(".txt")},
         "description"},
        {{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".webp"),
          QStringLiteral(".gif"), QStringLiteral(".bmp"), QStringLiteral(".heic"), QStringLiteral(".tif"),
          QStringLiteral(".tiff")},
         "image"},
    };
    const QString lower = fileName.toLower();
    for (const Kind &kind : kinds)
        for (const QString &ending : kind.endings)
            if (lower.endsWith(ending))
                return QString::fromLatin1(kind.icon);
    return QStringLiteral("insert_drive_file");
}

QString documentImportNotice(const ImportResult &result)
{
    return importNotice(result, QObject::tr("document"), QObject::tr("unsupported file type"));
}

namespace {

QCoro::Task<void> importAndReport(QWidget *from, DocumentService &documents, const QString &vehicleId,
                                  const QStringList &paths, const DocumentDetails &details)
{
    return importFiles(
        from,
        [documents = &documents, vehicleId, paths,
         category = details.category.isEmpty() ? QStringLiteral("Other") : details.category,
         title = details.title](std::shared_ptr<CopyProgress> progress) {
            return documents->addFiles(vehicleId, paths, category, title, std::move(progress));
        },
        documentImportNotice);
}

// The name a picked file is offered under: its own name without the extension.
QString titleOf(const QString &path)
{
    const QString name = FileStore::lastComponent(path);
    return name.left(name.size() - FileStore::extensionOf(name).size());
}

// The files picked and what the owner said of them.
struct PickedDocuments {
    QStringList paths;
    DocumentDetails details;
};

// Lets the owner pick files and describe them (a title for one file, the category).
QCoro::Task<std::optional<PickedDocuments>> askForDocuments(QWidget *from, FilePicker &picker)
{
    const LifeGuard alive = guardedBy(from);
    const std::optional<QStringList> paths =
        co_await pickLocalFiles(from, picker, QStringLiteral("documents"), QObject::tr("Add document"),
                                {QObject::tr("Documents (%1)").arg(namePatterns(DocumentService::documentExtensions()))});
    if (!alive || !paths)
        co_return std::nullopt;
    const bool one = paths->size() == 1;
    const QString heading = one ? QObject::tr("Add document") : QObject::tr("Add %1 documents").arg(paths->size());
    const std::optional<QString> title = one ? std::optional<QString>(titleOf(paths->front())) : std::nullopt;
    const std::optional<DocumentDetails> details =
        co_await DocumentDetailsDialog::ask(from, heading, title, QStringLiteral("Other"));
    if (!alive || !details)
        co_return std::nullopt;
    co_return PickedDocuments{*paths, *details};
}

} // namespace

QCoro::Task<void> importDroppedDocuments(QWidget *from, DocumentService &documents, const QString &vehicleId,
                                         const QStringList &paths)
{
    return importAndReport(from, documents, vehicleId, paths, DocumentDetails{std::nullopt, QStringLiteral("Other")});
}

void openDocument(QWidget *from, const ShellServices &services, const VehicleDocument &document)
{
    const std::optional<QString> file = services.documentService().fileFor(document);
    std::optional<QString> problem;
    if (!file) {
        problem = QObject::tr("The stored file name is not one this application made.");
    } else {
        try {
            problem = services.platform().documentOpener().open(*file);
        } catch (const std::exception &e) {
            problem = errorText(e);
        }
    }
    if (problem)
        showNotice(from, QObject::tr("Could not open the file: %1").arg(*problem), NoticeKind::failure);
}

namespace {

QString subtitleOf(const VehicleDocument &document)
{
    QStringList parts;
    for (const QString &part :
         {document.category, document.createdAt.isValid() ? formatDate(document.createdAt) : QString(),
          documentSizeText(document.sizeBytes)})
        if (!part.trimmed().isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" • "));
}

} // namespace

RowLook documentLook(const VehicleDocument &document)
{
    return {documentIconName(document.fileName), document.title, subtitleOf(document),
            QObject::tr("Open %1").arg(isolated(document.title))};
}

// --- section -----------------------------------------------------------------------

DocumentSection::DocumentSection(const ShellServices &services, QString vehicleId, QWidget *parent)
    : DetailSection(services, parent), vehicleId_(std::move(vehicleId)),
      add_(sectionButton(tr("Add document"), QStringLiteral("note_add"))),
      empty_(paragraph(tr("No documents yet. Use Add document, or drag PDFs and other files onto this window."),
                       "secondary")),
      menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("documentSection"));
    add_->setObjectName(QStringLiteral("addDocument"));
    empty_->setObjectName(QStringLiteral("noDocuments"));
    setMargins(empty_, Spacing::none, Spacing::xs);
    QVBoxLayout *body = sectionFrame(this, tr("Documents"), add_);
    body->addWidget(empty_);
    connect(add_, &QPushButton::clicked, this, &DocumentSection::addDocuments);

    // A screen reader reads both lines of a row.
    const auto spoken = [](const VehicleDocument &document) { return spokenText(documentLook(document)); };
    model_ = new RecordListModel<VehicleDocument>(services_.repository().watchDocuments(this, vehicleId_), spoken, this);
    rows_ = new RecordRowsView(model_, [this](int row) { return documentLook(model_->at(row)); },
                               RecordRowsView::End::menu);
    rows_->setObjectName(QStringLiteral("documentRows"));
    rows_->setAccessibleName(tr("Documents"));
    // A compact row, its icon a little in from the edge and the menu at its end.
    rows_->setRowInset(Spacing::s);
    rows_->setRowMargin(Spacing::xs);
    rows_->setSubtitleDrop(0);
    body->addWidget(rows_);
    connect(rows_, &RecordRowsView::opened, this,
            [this](int row) { openDocument(this, services_, model_->at(row)); });
    connect(rows_, &RecordRowsView::deleteRequested, this, [this](int row) { remove(model_->at(row)); });
    connect(rows_, &RecordRowsView::menuRequested, this, &DocumentSection::showMenu);

    menu_->setObjectName(QStringLiteral("documentMenu"));
    const auto onMenuDocument = [this](auto act) {
        return [this, act] {
            if (const std::optional<VehicleDocument> document = menuDocument_)
                act(*document);
        };
    };
    connect(menu_->addAction(tr("Open")), &QAction::triggered, this,
            onMenuDocument([this](const VehicleDocument &document) { openDocument(this, services_, document); }));
    connect(menu_->addAction(tr("Edit details")), &QAction::triggered, this,
            onMenuDocument([this](const VehicleDocument &document) { edit(document); }));
    connect(menu_->addAction(tr("Delete")), &QAction::triggered, this,
            onMenuDocument([this](const VehicleDocument &document) { remove(document); }));

    const auto showEmpty = [this] { empty_->setVisible(model_->rowCount() == 0); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, showEmpty);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, showEmpty);
    showEmpty();
}

void DocumentSection::showMenu(int row, const QPoint &at, bool byKeys)
{
    menuDocument_ = model_->at(row);
    // Under the button, and moved left as far as it takes to end inside the window: the
    // button stands at the row's end, where a menu opened at its left edge would run out.
    const QRect window(this->window()->mapToGlobal(QPoint(0, 0)), this->window()->size());
    const QSize size = menu_->sizeHint();
    QPoint place = at;
    place.setX(std::max(window.left(), std::min(at.x(), window.right() + 1 - size.width())));
    popupMenu(menu_, place, byKeys);
}

void DocumentSection::addDocuments()
{
    addAndLand(askForDocuments(this, services_.platform().filePicker()), rows_,
               [this](const PickedDocuments &picked) {
                   return importAndReport(this, services_.documentService(), vehicleId_, picked.paths, picked.details);
               });
}

void DocumentSection::edit(const VehicleDocument &document)
{
    VehicleRepository *repository = &services_.repository();
    bindResult(this, DocumentDetailsDialog::ask(this, tr("Edit document"), document.title, document.category),
               [this, repository, id = document.id](const std::optional<DocumentDetails> &details) {
                   if (!details || !details->title)
                       return;
                   bindResult(this, repository->updateDocument(id, details->category, *details->title), [] {},
                              [this](const std::exception &e) { showSaveFailed(this, e); });
               });
}

void DocumentSection::remove(const VehicleDocument &document)
{
    DocumentService *documents = &services_.documentService();
    removeAndLand(tr("Delete \"%1\"?").arg(isolated(document.title)), rows_, add_, document.id,
                  tr("\"%1\" deleted.").arg(isolated(document.title)),
                  [documents, document] { return toFuture(documents->deleteDocument(document)); });
}

} // namespace peld
