#include <QApplication>

#include "frtry.h"
#include "kqtraduccion.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CargarTraduccionesQt();
    // The name is also the tip of the tray icon.
    QApplication::setApplicationName(QStringLiteral("Tray vz"));
    renovix::TfrConfig form;
    return app.exec();
}
