#pragma once

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace peld {

// The list of the files a merge copies into a folder, "<folder>/.merge-copies": each name
// is added before its file is copied, and the list goes once the merge is over and the
// files no row names are gone. A merge stopped part-way (a crash, a power cut) thus
// leaves the list of what it brought in for the next merge to clear.
class MergeCopyList {
public:
    explicit MergeCopyList(QString folder);

    static QString pathIn(const QString &folder);

    // Puts `name` on the list, on the disk, before its file is copied; throws
    // FileWriteError when it cannot.
    void note(const QString &name);
    // Once the merge is over, committed or not: removes the files it copied that `live`
    // does not name (all of them when its rows were undone), then the list.
    void clear(const QSet<QString> &live);

    // What a merge that did not finish left in `folder`: the files on its list that
    // `live` does not name, and the list itself, removed.
    static void clearLeftover(const QString &folder, const QStringList &extensions, const QSet<QString> &live);

private:
    QString folder_;
    QStringList noted_;
    std::unique_ptr<QFile> file_;
};

} // namespace peld
