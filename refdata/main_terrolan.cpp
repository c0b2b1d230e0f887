// Terrolan: downloads one country's package from the download server and
// puts it in place of the reference data. It does not start vz afterwards.
#include <QApplication>

#include "dmgen.h"
#include "frterrolan.h"
#include "kqdialogs.h"
#include "kqtraduccion.h"
#include "uconexion.h"
#include "upath.h"
#include "uterrolan.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    const auto dm = ConectarBaseDatos();
    if (!ConexionAbierta(*dm))
        return 1;
    TFicheroDescargado::LimpiarRestos(DirectorioPrograma());
    // The wizard hides while it imports and the progress windows come and
    // go: only the wizard's own end ends the program.
    app.setQuitOnLastWindowClosed(false);
    TForm1 asistente;
    QObject::connect(&asistente, &QDialog::finished, &app, &QCoreApplication::quit);
    asistente.show();
    return app.exec();
}
