#include "uvernet.h"

#include "cnet.h"
#include "kqdialogs.h"
#include "kqlauncher.h"
#include "udialog.h"
#include "ukqver.h"
#include "ulog.h"
#include "upath.h"

#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>

namespace {
// The start-up's share of the silent deadline: a host that does not
// answer the connection at all is given up sooner than a slow page.
constexpr int PlazoConexionSilenciosa = 2000;
}

int NumeroDeTexto(const QString &texto)
{
    constexpr qint64 tope = std::numeric_limits<int>::max();
    qint64 numero = 0;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            continue;
        // A page must never stop the program: a part too large is capped.
        numero = std::min(tope, numero * 10 + (c.unicode() - u'0'));
    }
    return int(numero);
}

bool EsVersionNueva(const QString &remota, const QString &local)
{
    QString r[4], l[4];
    SepararVersion(remota, r[0], r[1], r[2], r[3]);
    SepararVersion(local, l[0], l[1], l[2], l[3]);
    for (int i = 0; i < 4; ++i) {
        const int a = NumeroDeTexto(r[i]);
        const int b = NumeroDeTexto(l[i]);
        if (a != b)
            return a > b;
    }
    return false;
}

void IrAPaginaDescarga(const QString &direccion)
{
    const QString d = direccion.trimmed();
    const bool conEsquema = d.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                            || d.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QUrl url(conEsquema ? d : QStringLiteral("http://") + d);
    AbrirDireccion(url);
}

bool ComprobarVersion(bool interactivo)
{
    // Freed on every way out, an error from the client included.
    const auto cliente = std::make_unique<TkqcmVersion>();
    cliente->setObjectName(QStringLiteral("kqcmVersion"));
    if (!interactivo) {
        cliente->PlazoConexion = PlazoConexionSilenciosa;
        cliente->PlazoRespuesta = PlazoVersionSilenciosa - PlazoConexionSilenciosa;
    }
    const QString remota = cliente->LeerVersion();
    const QString local = VersionAplicacion();
    // A page not read whole, or not a success, proves nothing either way.
    if (!cliente->PaginaEntera()) {
        if (interactivo)
            ShowMessage(QStringLiteral("No se ha podido acceder a %1 para comprobar la versión: %2")
                            .arg(SitioWeb(), cliente->Fallo()));
        return false;
    }
    const bool nueva = EsVersionNueva(remota, local);

    if (!interactivo)
        return nueva;
    if (nueva && !remota.isEmpty()) {
        // The first line is ours and the page's text comes after a line
        // break, so the message box shows that text as plain text.
        const QString pagina = SitioWeb() + QStringLiteral("/download");
        const QString texto = QString::fromUtf8("Comprobando si la nueva versión esta disponible: \r\rTu versión es: %1 "
                                                "\rLa nueva version es: %2. \r\r¿Quiere ir a %3 y descargar la nueva versión?")
                                  .arg(local, remota, pagina);
        if (MensajeDlg(texto, 2, {mbYes, mbNo}, 10) == mbYes)
            IrAPaginaDescarga(TkqcmVersion::DireccionDescarga());
    } else {
        ShowMessage(QStringLiteral("La aplicacion ya esta actualizada"));
    }
    return nueva;
}
