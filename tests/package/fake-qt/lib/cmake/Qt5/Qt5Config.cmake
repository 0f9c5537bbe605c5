# Named by Qt5_DIR in the package tests that must not look Qt up.
message(FATAL_ERROR "Qt 5 was looked up")
