#pragma once

#include <QList>
#include <QString>

namespace peld {

// One part of someone else's that PELD carries, as the package's copyright file
// (Debian's machine-readable format) describes it.
struct ThirdPartyNotice {
    QString name;      // its comment's first sentence, without the full stop: "SQLiteCpp 3.2.1"
    QString about;     // the rest of the comment
    QString copyright; // one holder a line; empty where the comment names them
    QString licence;   // its short name, e.g. "Expat"
    QString terms;     // the licence's text
};

struct ThirdPartyNotices {
    QString uses; // what PELD uses from the system's own packages (the header's comment)
    QList<ThirdPartyNotice> parts;
};

// Reads a copyright file: every files paragraph but PELD's own ("Files: *"), with the
// text of its licence from the paragraph or from the stand-alone licence paragraph of
// that name, then every stand-alone licence paragraph with a comment, which names what
// it covers. A licence whose text is nowhere keeps empty terms.
ThirdPartyNotices readThirdPartyNotices(const QString &copyrightFile);

// Those of this build, from the copyright file the package installs.
const ThirdPartyNotices &thirdPartyNotices();

} // namespace peld
