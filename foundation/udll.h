#pragma once
// Password coding, folder copy, automatic backup and the about box.
#include <QString>

// The lock password is kept as a salted PBKDF2-SHA256 hash:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString CodificarClave(const QString &clave);
// True when `clave` is the password whose coded form is `codificada`.
bool ComprobarClave(const QString &clave, const QString &codificada);

// Copies a folder tree; existing files in the destination are replaced.
bool CopiarDirectorio(const QString &origen, const QString &destino);

// Copies the databases folder into a new dated folder under `destino`,
// the live database through SQLite's own online copy. Gives the folder
// made, or an empty text and the reason in `error`. After an automatic
// copy only the newest few automatic ones are kept; copies the user made
// are never removed.
enum class TipoCopia { Manual, Automatica };
QString CopiaSeguridad(const QString &origen, const QString &destino, QString *error,
                       TipoCopia tipo = TipoCopia::Manual);

// Removes the "<stamp>.parcial" folders that a backup cut short left in
// `destino`, unless a backup is being made there now.
void LimpiarCopiasParciales(const QString &destino);

// The start-up backup, every n-th start. A counter that cannot be written
// is no reason to stop: the first such failure is returned (empty when none).
QString CopiaAutomatica(const QString &origen, const QString &destino);

bool AcercaDe();
