/*
 * Starts paises with Qt's translations, its title, the data module and then the main window. A
 * null window returns 1 after its message has been shown, and an exception thrown while starting
 * or running is shown and returns 1.
 */
#include <QApplication>

#include "dmgen.h"
#include "frprincipal.h"
#include "kqdialogs.h"
#include "kqtraduccion.h"
#include "uconexion.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    TituloAplicacionPaises();
    const auto dm = ConectarBaseDatos();
    int rc = 0;
    try {
        const auto ventana = ArrancarPaises(*dm, app.arguments().mid(1));
        if (!ventana)
            return 1;
        ventana->show();
        rc = app.exec();
    } catch (const std::exception &e) {
        ShowMessage(QString::fromUtf8(e.what()));
        rc = 1;
    }
    return rc;
}
