#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace peld {

// What tells the two providers' device-code sign-ins apart. `oneDrive()` and
// `googleDrive()` give the table of this build; tests point the addresses elsewhere.
struct CloudProvider {
    QString driveName;   // "OneDrive" in messages
    QString companyName; // "Microsoft" in the network messages
    QString clientId;
    QString clientSecret; // sent only where a field list names it; never logged
    QString scope;

    QUrl deviceAuthorizationUrl;
    QUrl tokenUrl;
    QUrl profileUrl;
    QUrl defaultVerificationPage;

    // Form fields in the order they are sent.
    QStringList deviceAuthorizationFields;
    QStringList pollFields;
    QStringList refreshFields;

    QString verificationField;
    int defaultCodeLifetimeSeconds = 900;
    QString declinedCode;
    QStringList signInAgainCodes;
    // Part of the granted "scope" that an approval must hold; empty for no check.
    QString requiredScope;
    QString permissionsPage; // host and path, for the message about the missing permission
    QStringList labelFields;
    QString refreshTokenKey;
    QString accountKey;
    // True: an error description keeps the text before the first CR LF or LF; false: the
    // text before the first LF.
    bool describeStopsAtCr = true;

    static CloudProvider oneDrive();
    static CloudProvider googleDrive();
};

} // namespace peld
