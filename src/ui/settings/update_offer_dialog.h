#pragma once

#include "frame/update/update_offer.h"

#include <QFuture>

class QWidget;

namespace peld {

// Offers a newer version: "No" or "Yes"; closing the dialog in any other way answers no.
// Opened with open(). What "Yes" opens is the update check's business, and only ever the
// address storeAddressToOpen accepts.
QFuture<UpdateChoice> showUpdateDialog(QWidget *parent, const UpdateOffer &offer);

} // namespace peld
