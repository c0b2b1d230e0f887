/*
 * Loads Qt translations and runs start-up; the event loop runs only when start-up yields
 * Principal, and an exception escaping it is shown as a message.
 */
#include <QApplication>
#include "vz.h"
#include "kqdialogs.h"
#include "kqtraduccion.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    SesionVz sesion;
    if (ArrancarVz(sesion) != ResultadoArranque::Principal)
        return 0;
    int rc = 0;
    try {
        rc = app.exec();
    } catch (const std::exception &e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
    return rc;
}
