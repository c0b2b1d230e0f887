/*
 * Loads Qt's "qtbase" catalogue for Spanish (Spain) from Qt's translations folder and installs it.
 * Without an application object, or when the file is missing, nothing is installed.
 */
#include "kqtraduccion.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool CargarTraduccionesQt()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application: translations live as long as it does.
    auto *qt = new QTranslator(app);
    if (!qt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return true;
}
