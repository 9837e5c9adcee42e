#include "ui/settings/update_offer_dialog.h"

#include "ui/common/confirm_dialog.h"

namespace peld {

QFuture<UpdateChoice> showUpdateDialog(QWidget *parent, const UpdateOffer &offer)
{
    const UpdateOfferTexts texts = updateOfferTexts(offer);
    return questionDialog(parent, texts.title, texts.message, texts.yesLabel, texts.noLabel)
        .then([](bool yes) { return yes ? UpdateChoice::yes : UpdateChoice::no; });
}

} // namespace peld
