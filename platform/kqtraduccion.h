#pragma once
// Qt's own texts (file, print, page and colour dialogs, standard buttons)
// in Spanish, like the rest of the suite. Every program calls it once,
// right after creating its application object.
#include <QString>

// True when Qt's Spanish translations were found and installed.
bool CargarTraduccionesQt();
