/*
 * Defines the logging category that the foundation units write their warnings under.
 */
#include "ulog.h"

Q_LOGGING_CATEGORY(lcFoundation, "casmira.foundation")
