#include "docbookxslt_p.h"
