#pragma once
// Logging category of the foundation units.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
