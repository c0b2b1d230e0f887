#pragma once
// What the property form and the main window both do to a property.
#include <QString>

// Deletes property `codigo` in one write transaction: its row and its
// picture rows, and records the code in FDDEL so it is never given again;
// its picture files (both folders) go after the commit. Its messages and
// expenses stay. Raises on failure, and then nothing has changed.
void BorrarInmueble(int codigo, const QString &conexion = QStringLiteral("beta"));
