# Settings of the build, written once into build_config.h.
set(PELD_UPDATE_FEED_URI "" CACHE STRING "Address of the update feed")
configure_file("${PROJECT_SOURCE_DIR}/src/build_config.h.in" "${PROJECT_BINARY_DIR}/generated/build_config.h" @ONLY)
