/*
 * Defines the logging category that the visual components log under.
 */
#include "ctllog.h"

Q_LOGGING_CATEGORY(lcControls, "casmira.controls")
