/*
 * Defines lcRenovix, the tray program's logging category "casmira.tray".
 */
#include "trlog.h"

Q_LOGGING_CATEGORY(lcRenovix, "casmira.tray")
