#pragma once
// Logging category of the tray program Renovix.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRenovix)
