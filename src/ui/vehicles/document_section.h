#pragma once

#include "records/import_result.h"
#include "store/vehicle_document.h"
#include "ui/kit/record_list_model.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/detail_section.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;

namespace peld {

class RecordRowsView;
struct RowLook;

// A document's size: "", "n B" below 1024, whole "KB" below 1,048,576, else "MB" with
// one decimal (halves rounded up).
QString documentSizeText(std::optional<qint64> bytes);
// The icon of a document row by its file name's ending (any letter case): a PDF page,
// a table, a text page, a picture or a plain file.
QString documentIconName(const QString &fileName);
// A document's row: its icon, title, "category • date • size" and "Open <title>" as its
// tooltip.
RowLook documentLook(const VehicleDocument &document);
// The notice after a document import; empty when nothing was given.
QString documentImportNotice(const ImportResult &result);

// Stores the files at `paths` as the vehicle's documents ("Other", each titled by its
// own name) and shows the notice over `from`.
QCoro::Task<void> importDroppedDocuments(QWidget *from, DocumentService &documents, const QString &vehicleId,
                                         const QStringList &paths);
// Hands the document's file to the program the system uses for its kind; a failure is a
// notice over `from`.
void openDocument(QWidget *from, const ShellServices &services, const VehicleDocument &document);

// The documents of one vehicle on its page, live, newest first as the list delivers
// them, with "Add document" (or a line saying how to add some): a view of one row per
// document that draws only the rows in view. Pressing a row (or Enter) opens the
// document; its menu ("More", or the Menu key) holds "Open", "Edit details" and
// "Delete"; the Delete key deletes. A delivery makes rows only for the documents it adds
// or changes.
class DocumentSection final : public DetailSection {
    Q_OBJECT

public:
    DocumentSection(const ShellServices &services, QString vehicleId, QWidget *parent = nullptr);

    QPushButton *addButton() const { return add_; }
    QLabel *emptyText() const { return empty_; }
    RecordRowsView *rows() const { return rows_; }
    // The documents in list order.
    const std::vector<VehicleDocument> &documents() const { return model_->records(); }
    // The menu of a row, while it is open for one.
    QMenu *menu() const { return menu_; }

    // "Add document": lets the owner pick files, describe them (title for one file,
    // category) and stores them; the outcome is a notice, and the keyboard goes to the new
    // document's row once the list shows it.
    void addDocuments();
    void edit(const VehicleDocument &document);
    void remove(const VehicleDocument &document);

private:
    void showMenu(int row, const QPoint &at, bool byKeys);

    QString vehicleId_;
    QPushButton *add_;
    QLabel *empty_;
    RecordListModel<VehicleDocument> *model_;
    RecordRowsView *rows_;
    QMenu *menu_;
    // The document the menu was opened for.
    std::optional<VehicleDocument> menuDocument_;
};

} // namespace peld
