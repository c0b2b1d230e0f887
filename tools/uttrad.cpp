#include "uttrad.h"

#include "cnet.h"
#include "upath.h"

#include <QPointer>

namespace {
// The client keeps this much of an address after "http://".
constexpr int LargoDireccion = 255;
// A translation answer keeps at most this many characters.
constexpr int LargoRespuesta = 256;

// The client raises only a to z, so only A to Z come down again.
QString FraseAZ(QString texto)
{
    for (QChar &c : texto)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    if (!texto.isEmpty() && texto.at(0) >= u'a' && texto.at(0) <= u'z')
        texto[0] = QChar(texto.at(0).unicode() - (u'a' - u'A'));
    return texto;
}

// The address of a request without its text, which goes last.
QString DireccionSinTexto(const QString &langpair)
{
    // The pair is encoded too: its "|" has no place in an address.
    return HostTraduccion() + QStringLiteral("/translate_t?hl=es&ie=UTF-8&langpair=") + CodificarUrl(langpair)
           + QStringLiteral("&text=");
}

// Room for the encoded text in the address of one request for `langpair`.
int EspacioTexto(const QString &langpair)
{
    return LargoDireccion - int(DireccionSinTexto(langpair).size());
}

// `texto` cut at blanks into pieces whose encoding takes at most `espacio`
// characters; a word too long for one piece is cut between characters,
// never inside an escape. Empty when not even one character fits.
QStringList PartirTexto(const QString &texto, int espacio)
{
    // Characters are encoded one by one, so a piece's length is the sum of
    // its characters' lengths; a surrogate pair is one character.
    auto largo = [](const QString &t, qsizetype desde, qsizetype n) {
        return int(CodificarUrl(t.mid(desde, n)).size());
    };
    QStringList piezas;
    QString actual;
    int largoActual = 0;
    for (QString palabra : texto.split(u' ', Qt::SkipEmptyParts)) {
        const int largoPalabra = largo(palabra, 0, palabra.size());
        if (!actual.isEmpty() && largoActual + 1 + largoPalabra <= espacio) {
            actual += u' ' + palabra;
            largoActual += 1 + largoPalabra;
            continue;
        }
        if (!actual.isEmpty())
            piezas << actual;
        actual.clear();
        largoActual = 0;
        // A word that alone does not fit goes out in as many pieces as it needs.
        while (largo(palabra, 0, palabra.size()) > espacio) {
            qsizetype n = 0;
            int usado = 0;
            while (n < palabra.size()) {
                const qsizetype paso = palabra.at(n).isHighSurrogate() && n + 1 < palabra.size() ? 2 : 1;
                const int mas = largo(palabra, n, paso);
                if (usado + mas > espacio)
                    break;
                usado += mas;
                n += paso;
            }
            if (n == 0)
                return {};
            piezas << palabra.left(n);
            palabra.remove(0, n);
        }
        actual = palabra;
        largoActual = largo(palabra, 0, palabra.size());
    }
    if (!actual.isEmpty())
        piezas << actual;
    return piezas;
}

// The text box of the whole answer, however long: what the client's
// windowed extraction would read if its windows reached that far.
QString CajaCompleta(const QString &respuesta)
{
    const QString inicio = QStringLiteral("<TEXTAREA");
    const qsizetype p = respuesta.indexOf(inicio);
    if (p < 0)
        return QString();
    const qsizetype fin = respuesta.indexOf(QStringLiteral("/TEXTAREA>"), p);
    const qsizetype mayor = respuesta.indexOf(u'>', p + inicio.size());
    if (fin < 0 || mayor < 0 || mayor > fin)
        return QString();
    qsizetype menor = respuesta.indexOf(u'<', mayor + 1);
    if (menor < 0 || menor > fin)
        menor = fin;
    return respuesta.mid(mayor + 1, menor - mayor - 1);
}

// One language pair for a text of any length: the answers of its pieces,
// in order; empty (with `estado` and `motivo` set) when any piece got
// nothing, or when not even one character fits an address.
QStringList TraducirPiezas(TkqClientWeb &cliente, const QString &texto, const QString &langpair,
                           EstadoTraduccion &estado, QString &motivo)
{
    const int espacio = EspacioTexto(langpair);
    const QStringList piezas =
        CodificarUrl(texto).size() <= espacio ? QStringList{texto} : PartirTexto(texto, espacio);
    estado = EstadoTraduccion::SinRespuesta;
    if (piezas.isEmpty() && !texto.isEmpty()) {
        motivo = QStringLiteral("la dirección del servicio de traducción (%1) es demasiado larga").arg(HostTraduccion());
        return {};
    }
    QPointer<TkqClientWeb> vivo(&cliente);
    QStringList respuestas;
    for (const QString &pieza : piezas) {
        const QString respuesta = TraducirPaso(cliente, pieza, langpair, &estado, &motivo);
        // The client may be gone with its form.
        if (respuesta.isEmpty() || !vivo) {
            if (estado == EstadoTraduccion::Traducida)
                estado = EstadoTraduccion::SinRespuesta;
            return {};
        }
        respuestas << respuesta;
    }
    return respuestas;
}
}

QString CodificarUrl(const QString &texto)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray resultado;
    for (const char byte : texto.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.' || c == '~';
        if (libre) {
            resultado += char(c);
        } else if (c == ' ') {
            resultado += '+';
        } else {
            resultado += '%';
            resultado += hex[c >> 4];
            resultado += hex[c & 0x0F];
        }
    }
    return QString::fromLatin1(resultado);
}

QString TraducirPaso(TkqClientWeb &cliente, const QString &texto, const QString &langpair, EstadoTraduccion *estado,
                     QString *motivo)
{
    const auto decir = [estado, motivo](EstadoTraduccion e, const QString &m) {
        if (estado)
            *estado = e;
        if (motivo)
            *motivo = m;
    };
    cliente.SetWww(QStringLiteral("http://") + DireccionSinTexto(langpair) + CodificarUrl(texto));
    QPointer<TkqClientWeb> vivo(&cliente);
    cliente.Consultar();
    // The client may be gone with its form, and nobody is left to tell.
    if (!vivo) {
        decir(EstadoTraduccion::SinRespuesta, QString());
        return QString();
    }
    // A page cut short or refused may still hold a box: its text is not the translation.
    if (!cliente.PaginaEntera()) {
        decir(EstadoTraduccion::SinRespuesta,
              QStringLiteral("no se ha podido acceder a %1: %2").arg(HostTraduccion(), cliente.Fallo()));
        return QString();
    }
    const QString caja = TkqClientWeb::ExtraerEntre(cliente.Respuesta(), QStringLiteral("<TEXTAREA"),
                                                    QStringLiteral("/TEXTAREA>"));
    const QString resultado = TkqClientWeb::ExtraerEntre(caja, QStringLiteral(">"), QStringLiteral("<"));
    if (!resultado.isEmpty())
        decir(EstadoTraduccion::Traducida, QString());
    else if (!CajaCompleta(cliente.Respuesta()).isEmpty())
        decir(EstadoTraduccion::MasLarga,
              QStringLiteral("la traducción que ha devuelto el servicio es más larga de lo que se puede leer"));
    else
        decir(EstadoTraduccion::SinRespuesta,
              QStringLiteral("la página del servicio de traducción no trae ninguna traducción"));
    return resultado;
}

QString TraducirTexto(TkqClientWeb &cliente, const QString &texto, const QString &destino, EstadoTraduccion *estado,
                      QString *motivo)
{
    EstadoTraduccion propio = EstadoTraduccion::SinRespuesta;
    EstadoTraduccion &e = estado ? *estado : propio;
    e = EstadoTraduccion::SinRespuesta;
    QString motivoPropio;
    QString &m = motivo ? *motivo : motivoPropio;
    m.clear();
    if (texto.isEmpty())
        return QString();
    QPointer<TkqClientWeb> vivo(&cliente);
    QStringList respuestas = TraducirPiezas(cliente, texto, QStringLiteral("es|en"), e, m);
    // With no English text there is nothing to send on, and the client may be gone.
    if (destino != QLatin1String("en") && !respuestas.isEmpty() && vivo)
        respuestas = TraducirPiezas(cliente, respuestas.join(u' '), QStringLiteral("en|") + destino, e, m);
    if (respuestas.isEmpty())
        return QString();
    for (QString &r : respuestas) {
        // Pieces are joined with one blank of our own.
        if (respuestas.size() > 1)
            r = r.trimmed();
        r = r.left(LargoRespuesta);
    }
    return FraseAZ(respuestas.join(u' '));
}
