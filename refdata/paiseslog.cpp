/*
 * Defines lcPaises, the logging category the header declares.
 */
#include "paiseslog.h"

Q_LOGGING_CATEGORY(lcPaises, "casmira.paises")
