# Settings of the build, written once into build_config.h.
# The application id: the name of the desktop entry, the icon and the AppStream metadata,
# and the desktop file name the window gives Wayland compositors. Keep it stable.
set(PELD_APP_ID "uk.co.orvelle.peld" CACHE STRING "Reverse-DNS id of the application on the desktop")
set(PELD_UPDATE_FEED_URI "https://www.orvelle.co.uk/peld/latest.json" CACHE STRING "Address of the update feed")
set(PELD_CALENDAR_DOMAIN "peld.orvelle.co.uk" CACHE STRING "Domain ending the identifiers of exported calendar events (keep it stable)")
set(PELD_WEBSITE_URI "https://www.orvelle.co.uk" CACHE STRING "Root of the maker's website")
set(PELD_USER_GUIDE_URI "https://www.orvelle.co.uk/peld/user_guide" CACHE STRING "Address of the user guide")
set(PELD_DVSA_API_HOST "tapi.dvsa.gov.uk" CACHE STRING "Host of the DVSA vehicle service (the default lookup scope)")
set(PELD_SUPPORT_EMAIL "peld-support@orvelle.co.uk" CACHE STRING "Mail address that feedback tickets go to")
# Cloud sign-in and storage. The client ids are the application's registrations at the two
# providers; the Google client secret is issued with its client id and is given only when
# building (-DPELD_GOOGLE_CLIENT_SECRET=...), never kept in the repository.
set(PELD_ONEDRIVE_CLIENT_ID "" CACHE STRING "OneDrive application (client) id")
set(PELD_MS_IDENTITY_URI "https://login.microsoftonline.com" CACHE STRING "Microsoft identity platform")
set(PELD_MS_GRAPH_URI "https://graph.microsoft.com" CACHE STRING "Microsoft Graph")
set(PELD_MS_DEVICE_PAGE_URI "https://www.microsoft.com/link" CACHE STRING "Microsoft's device sign-in page")
set(PELD_GOOGLE_CLIENT_ID "" CACHE STRING "Google OAuth client id of the installed application")
set(PELD_GOOGLE_CLIENT_SECRET "" CACHE STRING "Google OAuth client secret (no value in the repository)")
set(PELD_GOOGLE_OAUTH_URI "https://oauth2.googleapis.com" CACHE STRING "Google OAuth 2.0 endpoints")
set(PELD_GOOGLE_USERINFO_URI "https://www.googleapis.com" CACHE STRING "Google's user-info endpoint")
set(PELD_GOOGLE_DRIVE_URI "https://www.googleapis.com" CACHE STRING "Google Drive API")
set(PELD_GOOGLE_UPLOAD_URI "https://www.googleapis.com" CACHE STRING "Google Drive upload endpoint")
set(PELD_GOOGLE_DRIVE_SCOPE "https://www.googleapis.com/auth/drive.file" CACHE STRING "Google Drive per-file scope")
set(PELD_GOOGLE_DEVICE_PAGE_URI "https://www.google.com/device" CACHE STRING "Google's device sign-in page")
set(PELD_GOOGLE_PERMISSIONS_PAGE "myaccount.google.com/permissions" CACHE STRING "Google account permissions page, without a scheme")
configure_file("${PROJECT_SOURCE_DIR}/src/build_config.h.in" "${PROJECT_BINARY_DIR}/generated/build_config.h" @ONLY)
