#pragma once
// Logging category of the reference-data editor paises.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPaises)
