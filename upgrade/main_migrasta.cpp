// Migrasta: upgrades the data of version 3.0 to 3.1 and starts vz again.
// Any argument also runs "casmira31.sql" of the program folder.
#include <QApplication>

#include "kqtraduccion.h"
#include "umigra.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    return EjecutarMigracion(argc > 1) == ResultadoMigracion::Completada ? 0 : 1;
}
