#pragma once

#include "records/import_result.h"
#include "store/vehicle_document.h"
#include "ui/common/list_row.h"
#include "ui/kit/record_list_model.h"
#include "ui/shell/shell_services.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace peld {

class RowWidgets;

// A document's size: "", "n B" below 1024, whole "KB" below 1,048,576, else "MB" with
// one decimal (halves rounded up).
QString documentSizeText(std::optional<qint64> bytes);
// The icon of a document row by its file name's ending (any letter case): a PDF page,
// a table, a text page, a picture or a plain file.
QString documentIconName(const QString &fileName);
// The notice after a document import; empty when nothing was given.
QString documentImportNotice(const ImportResult &result);

// Lets the owner pick files, describe them (title for one file, category) and stores
// them for the vehicle; the outcome is a notice over `from`.
void addDocumentsFlow(QWidget *from, const ShellServices &services, const QString &vehicleId);
// Stores the files at `paths` as the vehicle's documents ("Other", each titled by its
// own name) and shows the notice over `from`.
void importDroppedDocuments(QWidget *from, DocumentService &documents, const QString &vehicleId,
                            const QStringList &paths);
// Hands the document's file to the program the system uses for its kind; a failure is a
// notice over `from`.
void openDocument(QWidget *from, const ShellServices &services, const VehicleDocument &document);

// One document: its icon, title, "category • date • size" and the menu "Open", "Edit
// details", "Delete". Pressing the row opens the document; the Delete key deletes.
class DocumentRow final : public ListRow {
    Q_OBJECT

public:
    DocumentRow(const VehicleDocument &document, QWidget *parent = nullptr);

    const VehicleDocument &document() const { return document_; }
    QString iconName() const { return documentIconName(document_.fileName); }
    QToolButton *menuButton() const { return menuButton_; }
    QMenu *menu() const { return menu_; }

Q_SIGNALS:
    void openRequested();
    void editRequested();
    void deleteRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    VehicleDocument document_;
    QToolButton *menuButton_;
    QMenu *menu_;
};

// The documents of one vehicle on its page, live, newest first as the list delivers
// them, with "Add document" (or a line saying how to add some). A delivery makes rows
// only for the documents it adds or changes.
class DocumentSection final : public QWidget {
    Q_OBJECT

public:
    DocumentSection(const ShellServices &services, QString vehicleId, QWidget *parent = nullptr);

    QPushButton *addButton() const { return add_; }
    QLabel *emptyText() const { return empty_; }
    // In list order.
    QList<DocumentRow *> rows() const;

    void addDocuments();
    void edit(const VehicleDocument &document);
    void remove(const VehicleDocument &document);

private:
    DocumentRow *makeRow(int row);

    ShellServices services_;
    QString vehicleId_;
    QPushButton *add_;
    QLabel *empty_;
    RecordListModel<VehicleDocument> *model_;
    RowWidgets *rows_;
};

} // namespace peld
