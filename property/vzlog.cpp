/*
 * Defines the lcVz logging category that the header declares for the application.
 */
#include "vzlog.h"

Q_LOGGING_CATEGORY(lcVz, "casmira.vz")
