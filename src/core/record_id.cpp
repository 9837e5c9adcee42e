#include "core/record_id.h"

#include <QUuid>

namespace peld {

// QUuid::createUuid draws from QRandomGenerator::system() and sets the version and
// variant bits; its text form is already lower case.
QString newRecordId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace peld
