#pragma once
// Where the suite's files are, and the one-key access to "main.ini".
#include <QString>
#include <stdexcept>

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString &msg) : std::runtime_error(msg.toStdString()) {}
};

QString DirectorioPrograma();
// Points the program folder elsewhere; used by tests only. Empty restores it.
void EstablecerDirectorioPrograma(const QString &folder);

QString FicheroIni();
QString PathDatabases();
QString PathBackup();
QString PathImagenes();
QString PathImagenesF();      // created when missing; raises EInOutError when it cannot be
QString DirectorioAyuda();
QString FicheroExportacion();
QString PaginaDescargas();
// Hosts ("host[:port]") of the product's web site, its portal and the web
// translation page, forum and bug tracker; [Web] "Sitio", "Portal",
// "Traduccion", "Foro" and "Errores" replace them.
QString SitioWeb();
QString PortalWeb();
QString HostTraduccion();
QString ForoWeb();            // the product's discussion forum
QString ErroresWeb();         // the product's bug tracker

QString LeerIni(const QString &seccion, const QString &clave);
void EscribirIni(const QString &seccion, const QString &clave, const QString &valor);
// False, after saying so and naming the file, when "main.ini" exists but
// cannot be read: a program must not start on the defaults then (another
// databases folder, no password lock, an old data version), and nothing is
// written into the file.
bool FicheroIniLegible();
// Yes/no settings: only "S" counts as yes.
bool LeerIniSiNo(const QString &seccion, const QString &clave);

// Path of one of the suite's programs in the program folder ("Migrasta" ...).
QString ProgramaSuite(const QString &nombre);

// Starts the engine installer and says the engine is needed, in one box.
void InstalarMotorBD();
void DescargarMunicipios();
