# Any version, so that every lookup reaches Qt5Config.cmake and fails there.
set(PACKAGE_VERSION 5.99)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
