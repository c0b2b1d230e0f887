#pragma once
// Password lock of vz. The start-up and the main window's "Preferencias"
// ask it before going on:
//
//   if (!ComprobarClaveAcceso())
//       return;   // cancelled, closed or a wrong password: one attempt only
//
// [Password] "Password" holds the salted hash of CodificarClave, taken from
// the password with a-z turned into A-Z: those letters match in either
// case, every other character (ñ, á, digits) only as typed.
#include <QString>

// True when the lock is off ([Password] "ActivarPWD" other than "S") or
// the right password was typed in the lock dialog.
bool ComprobarClaveAcceso();

// The password as it is hashed and checked: a-z become A-Z, nothing else changes.
QString ClaveEnMayusculas(const QString &clave);
// What the preferences store for a new password.
QString CodificarClaveAcceso(const QString &clave);
// True when `clave` opens a lock whose stored password is `codificada`.
bool ClaveAccesoCorrecta(const QString &clave, const QString &codificada);
