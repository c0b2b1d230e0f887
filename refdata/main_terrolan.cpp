// Terrolan: downloads one country's package from the download server and
// puts it in place of the reference data. It does not start vz afterwards.
#include <QApplication>

#include "dmgen.h"
#include "frterrolan.h"
#include "kqdialogs.h"
#include "kqtraduccion.h"
#include "uconexion.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    // The wizard hides while it imports and the progress windows come and
    // go: only the wizard's own end ends the program.
    app.setQuitOnLastWindowClosed(false);
    const auto dm = ConectarBaseDatos();
    const auto asistente = ArrancarTerrolan(*dm);
    if (!asistente)
        return 1;
    QObject::connect(asistente.get(), &QDialog::finished, &app, &QCoreApplication::quit);
    asistente->show();
    return app.exec();
}
