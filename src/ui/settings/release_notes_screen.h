#pragma once

#include <QWidget>

class QFrame;

namespace peld {

// Every release, newest first, with its build date and headline; the running version's
// row is highlighted.
class ReleaseNotesScreen : public QWidget {
    Q_OBJECT

public:
    // `running` is the version to highlight (this build's unless told).
    explicit ReleaseNotesScreen(QWidget *parent = nullptr);
    explicit ReleaseNotesScreen(const QString &running, QWidget *parent = nullptr);

    // The release rows in order (without the header); a highlighted row has the role
    // "highlight".
    const QList<QFrame *> &rows() const { return rows_; }

private:
    QList<QFrame *> rows_;
};

} // namespace peld
