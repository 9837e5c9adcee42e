# Settings of the build, written once into build_config.h.
set(PELD_UPDATE_FEED_URI "https://www.orvelle.co.uk/peld/latest.json" CACHE STRING "Address of the update feed")
set(PELD_CALENDAR_DOMAIN "peld.orvelle.co.uk" CACHE STRING "Domain ending the identifiers of exported calendar events (keep it stable)")
set(PELD_WEBSITE_URI "https://www.orvelle.co.uk" CACHE STRING "Root of the maker's website")
set(PELD_USER_GUIDE_URI "https://www.orvelle.co.uk/peld/user_guide" CACHE STRING "Address of the user guide")
set(PELD_DVSA_API_HOST "tapi.dvsa.gov.uk" CACHE STRING "Host of the DVSA vehicle service (the default lookup scope)")
set(PELD_SUPPORT_EMAIL "peld-support@orvelle.co.uk" CACHE STRING "Mail address that feedback tickets go to")
configure_file("${PROJECT_SOURCE_DIR}/src/build_config.h.in" "${PROJECT_BINARY_DIR}/generated/build_config.h" @ONLY)
