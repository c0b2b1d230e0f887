#pragma once
// Logging category of the visual components.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcControls)
