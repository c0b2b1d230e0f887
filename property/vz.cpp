#include "vz.h"

#include "kqdialogs.h"
#include "kqini.h"
#include "kqlauncher.h"
#include "udialog.h"
#include "udll.h"
#include "uexe.h"
#include "upath.h"
#include "useg.h"
#include "uvernet.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QStyleFactory>
#include <utility>

QString FechaCorta(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

namespace {
const QString kPref = QStringLiteral("Preferencias");

bool esHoy(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate);
    return d == QDate::currentDate();
}

// The main program's additions to a database it has just connected to.
void completarBase(Tdmgeneral &dm)
{
    // The first start on a large older portfolio builds its place index,
    // which takes seconds: say so instead of showing nothing.
    std::unique_ptr<Tfresperando> espera;
    if (dm.FaltaIndiceCartera()) {
        espera = std::make_unique<Tfresperando>();
        espera->show();
        espera->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);   // once, so it is on screen
    }
    dm.CompletarEstructura();
}

// The last line of the fatal box: what is wrong with the database, as the
// test said it, or the folder that is not there.
QString CausaErrorGrave(const Tdmgeneral &dm)
{
    if (!QFileInfo(dm.RutaActual()).isDir() || dm.UltimoError().isEmpty())
        return QStringLiteral("Probablemente el directorio de las bases de datos no existe");
    return dm.UltimoError();
}

ResultadoArranque secuencia(SesionVz &s)
{
    // Settings that cannot be read are not taken for an old installation.
    if (!FicheroIniLegible())
        return ResultadoArranque::SinAjustes;

    // Splash.
    if (LeerIniSiNo(kPref, QStringLiteral("PantallaInicial"))) {
        s.presentacion = std::make_unique<TfrPresentacion>();
        s.presentacion->show();
    }

    // Data version: older tables are upgraded by Migrasta, which starts vz again.
    if (LeerIni(kPref, QStringLiteral("Update")) != QLatin1String("30.35")) {
        ShowMessage(QStringLiteral("Se van a realizar cambios en la base de datos (ver.30.35)"));
        LanzarPrograma(ProgramaSuite(QStringLiteral("Migrasta")));
        return ResultadoArranque::Migracion;
    }

    QApplication::setApplicationName(QStringLiteral("Casmira. Gestion de inmuebles"));

    // A date or counter of the start that cannot be written (a full disk) is
    // said once; the agency still gets to its data.
    bool ajusteAvisado = false;
    const auto ajusteNoGrabado = [&ajusteAvisado](const QString &error) {
        if (error.isEmpty() || std::exchange(ajusteAvisado, true))
            return;
        ShowMessage(QStringLiteral("No se han podido guardar los datos del arranque.\r") + error);
    };

    // Version check, at most once a day.
    if (LeerIniSiNo(kPref, QStringLiteral("AutoCheckWeb")) && !esHoy(LeerIni(kPref, QStringLiteral("LastCheckWeb")))) {
        ComprobarVersion(false);
        try {
            EscribirIni(kPref, QStringLiteral("LastCheckWeb"), FechaCorta(QDate::currentDate()));
        } catch (const IniError &e) {
            ajusteNoGrabado(QString::fromStdString(e.what()));
        }
    }

    // Only a missing engine ends the start here (it has been reported and its
    // installer started); a wrong folder or file is for the test below,
    // which offers the preferences to correct it.
    s.dmgeneral = std::make_unique<Tdmgeneral>(nullptr, Tdmgeneral::Recuperacion::AlConectar,
                                               Tdmgeneral::TablasAplicacion());
    if (s.dmgeneral->FalloConexion() && s.dmgeneral->UltimoError().contains(QLatin1String("error $2108")))
        return ResultadoArranque::SinConexion;
    // Another program holds the database: the wait is offered again for as
    // long as the user wants it.
    while (s.dmgeneral->FalloConexion() && s.dmgeneral->Ocupada()) {
        if (MensajeDlg(QStringLiteral("No se ha podido abrir la base de datos.\r") + s.dmgeneral->UltimoError()
                           + QStringLiteral("\r\r¿Quiere esperar de nuevo?"),
                       2, {mbYes, mbNo}, 10) != mbYes)
            return ResultadoArranque::SinConexion;
        s.dmgeneral->ReintentarConexion();
    }
    if (!s.dmgeneral->FalloConexion())
        completarBase(*s.dmgeneral);

    s.dmprovincias = std::make_unique<Tdmprovincias>();

    const QString tema = LeerIni(kPref, QStringLiteral("ThemeSel"));
    if (!tema.isEmpty() && QStyleFactory::keys().contains(tema, Qt::CaseInsensitive))
        QApplication::setStyle(QStyleFactory::create(tema));

    if (!ComprobarClaveAcceso())
        return ResultadoArranque::Bloqueado;

    // Two chances to correct the databases folder. What was opened on the
    // old connection follows the new one.
    bool probada = false;
    for (int i = 0; i < 2 && !probada; ++i) {
        probada = s.dmgeneral->ProbarBD();
        if (!probada) {
            MostrarConfiguracion();
            if (s.dmgeneral->PathCambiado() || s.dmgeneral->FalloConexion()) {
                s.dmprovincias->Cerrar();
                s.dmgeneral->ReintentarConexion();
                if (!s.dmgeneral->FalloConexion()) {
                    completarBase(*s.dmgeneral);
                    s.dmprovincias->Abrir();
                }
            }
        }
    }

    ajusteNoGrabado(CopiaAutomatica(PathDatabases(), PathBackup()));

    // A test that passed holds: the copy does not touch the database.
    if (probada || s.dmgeneral->ProbarBD()) {
        if (s.dmprovincias->tbPueblo->FieldByName(QStringLiteral("idPueblo"))->AsString().isEmpty()) {
            if (MensajeDlg(QStringLiteral("No tiene municipios cargardos, ¿desea cargarlos ahora?"), 2, {mbYes, mbNo}, 0) == mbYes) {
                DescargarMunicipios();
                return ResultadoArranque::Municipios;
            }
        }
        s.frmain = std::make_unique<Tfrmain>();
        s.frmain->show();
        s.presentacion.reset();
        return ResultadoArranque::Principal;
    }

    s.presentacion.reset();
    MensajeDlg(QStringLiteral("¡Error grave!. \rLa aplicacion no ha podido iniciarse.\r ") + CausaErrorGrave(*s.dmgeneral),
               2, {mbOK}, 10);
    return ResultadoArranque::ErrorGrave;
}
} // namespace

ResultadoArranque ArrancarVz(SesionVz &sesion)
{
    try {
        sesion.resultado = secuencia(sesion);
    } catch (const std::exception &e) {
        ShowMessage(QString::fromStdString(e.what()));
        sesion.resultado = ResultadoArranque::Excepcion;
    } catch (...) {
        ShowMessage(QStringLiteral("Error desconocido al iniciar la aplicación"));
        sesion.resultado = ResultadoArranque::Excepcion;
    }
    if (sesion.resultado != ResultadoArranque::Principal)
        sesion.presentacion.reset();
    return sesion.resultado;
}
