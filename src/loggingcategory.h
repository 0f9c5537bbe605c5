#ifndef LOGGINGCATEGORY_H
#define LOGGINGCATEGORY_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(QuarnelLog)

#endif
