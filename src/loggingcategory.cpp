#include "loggingcategory.h"

// Warnings and criticals show by default; debug output only when the
// logging rules ask for "orbel.quarnel.core.debug=true".
Q_LOGGING_CATEGORY(QuarnelLog, "orbel.quarnel.core", QtWarningMsg)
