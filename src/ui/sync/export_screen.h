#pragma once

#include "sync/export_run.h"
#include "ui/services/shell_services.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace peld {

class AppBar;
class ListRow;
class ProgressRing;

// Where the owner saves the four spreadsheet files and the calendar of due dates. Each
// row reads the current records once, builds the file, asks where to save it and writes
// it; the outcome stays as one line of selectable text under the rows until the next
// export starts. While one runs every row is disabled.
class ExportScreen : public QWidget {
    Q_OBJECT

public:
    // Needs the repository, the clock, the currency and distance settings and the save
    // dialog of `services`.
    explicit ExportScreen(const ShellServices &services, QWidget *parent = nullptr);

    // Runs the export of `kind` as its row does.
    QCoro::Task<void> runExport(ExportKind kind);

    bool isBusy() const { return busy_; }
    // The last outcome, or empty while there is none.
    QString message() const;

    AppBar *appBar() const { return appBar_; }
    // The five rows: vehicles, fuel, services, insurance, calendar.
    const QList<ListRow *> &rows() const { return rows_; }
    ListRow *row(ExportKind kind) const { return rows_.at(int(kind)); }
    QLabel *messageLabel() const { return message_; }
    ProgressRing *progress() const { return progress_; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    ListRow *addRow(ExportKind kind, const QString &icon, const QString &title, const QString &subtitle);
    void setBusy(bool busy);
    void showMessage(const QString &message);

    ExportContext context_;
    bool busy_ = false;
    AppBar *appBar_;
    QList<ListRow *> rows_;
    QPointer<QObject> reading_; // owns the watches of the run in progress
    ProgressRing *progress_;
    QLabel *message_;
};

} // namespace peld
