#include "sync/cloud_provider.h"

#include "build_config.h"

namespace peld {

namespace {

QUrl under(const char *base, const char *path)
{
    QString root = QString::fromUtf8(base);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return QUrl(root + QString::fromUtf8(path));
}

} // namespace

CloudProvider CloudProvider::oneDrive()
{
    CloudProvider p;
    p.driveName = QStringLiteral("OneDrive");
    p.companyName = QStringLiteral("Microsoft");
    p.clientId = QString::fromUtf8(build::oneDriveClientId);
    p.scope = QStringLiteral("Files.ReadWrite.AppFolder User.Read offline_access");
    p.deviceAuthorizationUrl = under(build::microsoftIdentityUri, "/consumers/oauth2/v2.0/devicecode");
    p.tokenUrl = under(build::microsoftIdentityUri, "/consumers/oauth2/v2.0/token");
    p.profileUrl = under(build::microsoftGraphUri, "/v1.0/me?$select=userPrincipalName,displayName");
    p.defaultVerificationPage = QUrl(QString::fromUtf8(build::microsoftDevicePageUri));
    p.deviceAuthorizationFields = {QStringLiteral("client_id"), QStringLiteral("scope")};
    p.pollFields = {QStringLiteral("grant_type"), QStringLiteral("client_id"), QStringLiteral("device_code")};
    p.refreshFields = {QStringLiteral("grant_type"), QStringLiteral("client_id"), QStringLiteral("refresh_token"),
                       QStringLiteral("scope")};
    p.verificationField = QStringLiteral("verification_uri");
    p.defaultCodeLifetimeSeconds = 900;
    p.declinedCode = QStringLiteral("authorization_declined");
    p.signInAgainCodes = {QStringLiteral("invalid_grant"), QStringLiteral("interaction_required")};
    p.labelFields = {QStringLiteral("userPrincipalName"), QStringLiteral("displayName")};
    p.refreshTokenKey = QStringLiteral("onedrive_refresh_token");
    p.accountKey = QStringLiteral("onedrive_account");
    p.describeStopsAtCr = true;
    return p;
}

CloudProvider CloudProvider::googleDrive()
{
    CloudProvider p;
    p.driveName = QStringLiteral("Google Drive");
    p.companyName = QStringLiteral("Google");
    p.clientId = QString::fromUtf8(build::googleClientId);
    p.clientSecret = QString::fromUtf8(build::googleClientSecret);
    p.scope = QString::fromUtf8(build::googleDriveScope) + QStringLiteral(" email");
    p.deviceAuthorizationUrl = under(build::googleOAuthUri, "/device/code");
    p.tokenUrl = under(build::googleOAuthUri, "/token");
    p.profileUrl = under(build::googleUserInfoUri, "/oauth2/v3/userinfo");
    p.defaultVerificationPage = QUrl(QString::fromUtf8(build::googleDevicePageUri));
    p.deviceAuthorizationFields = {QStringLiteral("client_id"), QStringLiteral("scope")};
    p.pollFields = {QStringLiteral("client_id"), QStringLiteral("client_secret"), QStringLiteral("device_code"),
                    QStringLiteral("grant_type")};
    p.refreshFields = {QStringLiteral("client_id"), QStringLiteral("client_secret"), QStringLiteral("refresh_token"),
                       QStringLiteral("grant_type")};
    p.verificationField = QStringLiteral("verification_url");
    p.defaultCodeLifetimeSeconds = 1800;
    p.declinedCode = QStringLiteral("access_denied");
    p.signInAgainCodes = {QStringLiteral("invalid_grant")};
    p.requiredScope = QStringLiteral("auth/drive.file");
    p.permissionsPage = QString::fromUtf8(build::googlePermissionsPage);
    p.labelFields = {QStringLiteral("email"), QStringLiteral("name")};
    p.refreshTokenKey = QStringLiteral("gdrive_refresh_token");
    p.accountKey = QStringLiteral("gdrive_account");
    p.describeStopsAtCr = false;
    return p;
}

} // namespace peld
