/*
 * Builds the bytes of a plain HTTP/1.1 GET request for an address, which the caller writes to its
 * own socket.
 */
#include "uhttp.h"

QByteArray PeticionHttp(const QUrl &direccion)
{
    // "http://host?x=1" has an empty path: the target is still "/?x=1".
    QByteArray ruta = direccion.path(QUrl::FullyEncoded).toLatin1();
    if (ruta.isEmpty())
        ruta = "/";
    if (direccion.hasQuery())
        ruta += '?' + direccion.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = direccion.host(QUrl::FullyEncoded).toLatin1();
    // A host holding a colon is an IPv6 literal and goes in brackets.
    if (host.contains(':'))
        host = '[' + host + ']';
    // port() gives -1 when the address has none; port 80 is left out too.
    if (direccion.port() > 0 && direccion.port() != 80)
        host += ':' + QByteArray::number(direccion.port());
    return "GET " + ruta + " HTTP/1.1\r\n"
           "Host: " + host + "\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
           "Accept: text/html, */*\r\n"
           "Connection: close\r\n"
           "\r\n";
}
