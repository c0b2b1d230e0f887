/*
 * Locates the suite's folders and files from one program folder, which tests may point elsewhere,
 * and reads settings from main.ini in that folder. Folder settings are resolved by carpetaAjuste
 * against the program folder. Web hosts come from the [Web] section, with fixed defaults. LeerIni
 * and EscribirIni build a fresh KqIniFile on each call, so nothing is kept here between calls.
 */
#include "upath.h"

#include "kqini.h"
#include "kqdialogs.h"
#include "kqlauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &override_()
{
    // Empty until EstablecerDirectorioPrograma sets it. It is a function-local static, so it
    // exists before its first use.
    static QString s;
    return s;
}

QString join(const QString &base, const QString &name)
{
    // QDir::filePath joins with '/' and returns a name that is already absolute unchanged.
    return QDir(base).filePath(name);
}

// A folder setting: a relative one lies in the program folder, whatever the
// working folder is; a Windows path is used as written (it just won't exist).
QString carpetaAjuste(const QString &valor, const QString &porDefecto)
{
    if (valor.isEmpty())
        return join(DirectorioPrograma(), porDefecto);
    // A backslash, or a colon in second place as in a drive letter, marks a Windows path. Such a
    // path is returned unchanged rather than joined to the program folder.
    const bool windows = valor.contains(u'\\') || (valor.size() >= 2 && valor.at(1) == u':');
    if (windows || QDir::isAbsolutePath(valor))
        return valor;
    return join(DirectorioPrograma(), valor);
}
}

QString DirectorioPrograma()
{
    if (!override_().isEmpty())
        return override_();
    return QCoreApplication::applicationDirPath();
}

void EstablecerDirectorioPrograma(const QString &folder)
{
    QString f = folder;
    // Trailing slashes are dropped, except for a lone "/": "/tmp/x//" becomes "/tmp/x".
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    override_() = f;
}

QString FicheroIni() { return join(DirectorioPrograma(), QStringLiteral("main.ini")); }

QString PathDatabases()
{
    // An empty Path setting gives the "Databases" subfolder of the program folder.
    return carpetaAjuste(LeerIni(QStringLiteral("Databases"), QStringLiteral("Path")), QStringLiteral("Databases"));
}

QString PathBackup()
{
    return carpetaAjuste(LeerIni(QStringLiteral("Databases"), QStringLiteral("PathBackup")), QStringLiteral("Backup"));
}

QString PathImagenes() { return join(PathDatabases(), QStringLiteral("images")); }

QString PathImagenesF()
{
    const QString p = join(PathDatabases(), QStringLiteral("imagesf"));
    // mkdir makes one level only, so the databases folder itself must already exist.
    if (!QFileInfo(p).isDir() && !QDir().mkdir(p))
        throw EInOutError(QStringLiteral("No se puede crear la carpeta %1").arg(p));
    return p;
}

QString DirectorioAyuda() { return join(DirectorioPrograma(), QStringLiteral("Ayuda")); }

QString FicheroExportacion()
{
    const QString p = LeerIni(QStringLiteral("Preferencias"), QStringLiteral("FileExport"));
    // A FileExport value is returned as written; it is not resolved against the program folder.
    return p.isEmpty() ? join(DirectorioPrograma(), QStringLiteral("export/edi_vz.xml")) : p;
}

namespace {
// A [Web] key of main.ini names another "host[:port]", e.g. a test server.
QString HostWeb(const QString &clave, const QString &porDefecto)
{
    const QString valor = LeerIni(QStringLiteral("Web"), clave).trimmed();
    // A blank or whitespace-only value gives the default host.
    return valor.isEmpty() ? porDefecto : valor;
}
}

QString SitioWeb() { return HostWeb(QStringLiteral("Sitio"), QStringLiteral("www.casmira.es")); }
QString PortalWeb() { return HostWeb(QStringLiteral("Portal"), QStringLiteral("www.casmira.net")); }
QString HostTraduccion() { return HostWeb(QStringLiteral("Traduccion"), QStringLiteral("translate.google.com")); }
QString ForoWeb() { return HostWeb(QStringLiteral("Foro"), QStringLiteral("foro.casmira.es")); }
QString ErroresWeb() { return HostWeb(QStringLiteral("Errores"), QStringLiteral("bugs.casmira.es")); }

// Built on SitioWeb, so a [Web] Sitio test server also serves the download page.
QString PaginaDescargas() { return QStringLiteral("http://") + SitioWeb() + QStringLiteral("/download"); }

QString LeerIni(const QString &seccion, const QString &clave)
{
    return KqIniFile(FicheroIni()).readString(seccion, clave);
}

void EscribirIni(const QString &seccion, const QString &clave, const QString &valor)
{
    KqIniFile(FicheroIni()).writeString(seccion, clave, valor);
}

bool FicheroIniLegible()
{
    // An empty reason counts as readable.
    const QString motivo = KqIniFile(FicheroIni()).readError();
    if (motivo.isEmpty())
        return true;
    ShowMessage(QStringLiteral("No se puede leer el fichero de configuración %1: %2.\r"
                               "El programa no puede continuar sin él; no se ha cambiado nada en el fichero.")
                    .arg(FicheroIni(), motivo));
    return false;
}

bool LeerIniSiNo(const QString &seccion, const QString &clave)
{
    // Only exactly "S" counts as yes: "s", "Si" or " S" are no, since the value is not trimmed.
    return LeerIni(seccion, clave) == QLatin1String("S");
}

QString ProgramaSuite(const QString &nombre) { return join(DirectorioPrograma(), nombre); }

void InstalarMotorBD()
{
    const QString aviso = QStringLiteral("Es necesario el instalar el motor de bases de datos");
    const QString instalador = ProgramaSuite(QStringLiteral("vzdownload"));
    // Started before the box, so an installer that is not there is said in the same one.
    if (Launcher::instance().start(instalador))
        ShowMessage(aviso);
    else
        ShowMessage(aviso + QStringLiteral("\rNo se ha podido iniciar el programa %1").arg(instalador));
}

void DescargarMunicipios()
{
    LanzarPrograma(ProgramaSuite(QStringLiteral("Terrolan")));
}
