#ifndef QUARNEL_EXPORT_H
#define QUARNEL_EXPORT_H

#include <QtGlobal>

// libquarnel is built with hidden visibility; only what carries this macro
// is part of its ABI.
#if defined(QUARNEL_BUILDING_LIBRARY)
#define QUARNEL_EXPORT Q_DECL_EXPORT
#else
#define QUARNEL_EXPORT Q_DECL_IMPORT
#endif

#endif
