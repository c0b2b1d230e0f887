#include "uttrad.h"

#include "cnet.h"
#include "upath.h"

#include <QPointer>

namespace {
// The client raises only a to z, so only A to Z come down again.
QString FraseAZ(QString texto)
{
    for (QChar &c : texto)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    if (!texto.isEmpty() && texto.at(0) >= u'a' && texto.at(0) <= u'z')
        texto[0] = QChar(texto.at(0).unicode() - (u'a' - u'A'));
    return texto.left(256);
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

QString TraducirPaso(TkqClientWeb &cliente, const QString &texto, const QString &langpair)
{
    // The pair is encoded too: its "|" has no place in an address.
    cliente.SetWww(QStringLiteral("http://") + HostTraduccion() + QStringLiteral("/translate_t?hl=es&ie=UTF-8")
                   + QStringLiteral("&langpair=") + CodificarUrl(langpair) + QStringLiteral("&text=")
                   + CodificarUrl(texto));
    QPointer<TkqClientWeb> vivo(&cliente);
    cliente.Consultar();
    if (!vivo)
        return QString();
    const QString caja = TkqClientWeb::ExtraerEntre(cliente.Respuesta(), QStringLiteral("<TEXTAREA"),
                                                    QStringLiteral("/TEXTAREA>"));
    return TkqClientWeb::ExtraerEntre(caja, QStringLiteral(">"), QStringLiteral("<"));
}

QString TraducirTexto(TkqClientWeb &cliente, const QString &texto, const QString &destino)
{
    if (texto.isEmpty())
        return QString();
    QPointer<TkqClientWeb> vivo(&cliente);
    QString resultado = TraducirPaso(cliente, texto, QStringLiteral("es|en"));
    // With no English text there is nothing to send on, and the client may be gone.
    if (destino != QLatin1String("en") && !resultado.isEmpty() && vivo)
        resultado = TraducirPaso(cliente, resultado, QStringLiteral("en|") + destino);
    return FraseAZ(resultado);
}
