#pragma once
// Logging category of the main application's units.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVz)
