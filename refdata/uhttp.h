#pragma once
// The answer to one HTTP/1.1 GET read as its bytes arrive, for the download
// window, which talks to the server on a plain socket so that it sees the
// first byte of an answer and every byte after it:
//
//   TLectorHttp lector;
//   lector.Anadir(socket.readAll());   // as often as bytes come
//   if (lector.CabeceraLeida()) ... lector.Codigo(), lector.Longitud() ...
//   lector.Cerrado();                  // when the server closes
//   if (lector.Estado() == TLectorHttp::Terminado) ... lector.Cuerpo() ...
//
// A body ends with its Content-Length, with its last chunk (chunked bodies
// are decoded), or, when neither is given, with the connection. Whatever
// cannot be read as HTTP fails with a Spanish reason (Error()).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

class TLectorHttp {
public:
    enum TEstado { EnCabecera, EnCuerpo, Terminado, Fallido };

    // Any byte past a finished answer is ignored.
    void Anadir(QByteArrayView datos);
    // The server closed the connection: the end of a body that gave no
    // length, a failure for any other.
    void Cerrado();

    TEstado Estado() const { return FEstado; }
    bool CabeceraLeida() const { return FEstado == EnCuerpo || FEstado == Terminado; }
    QString Error() const { return FError; }
    int Codigo() const { return FCodigo; }
    QString Razon() const { return FRazon; }
    // Content-Length, -1 when the answer gives none (chunked, or until close).
    qint64 Longitud() const { return FLongitud; }
    // The body as far as it came, decoded.
    const QByteArray &Cuerpo() const { return FCuerpo; }

    // A head longer than this fails.
    static constexpr qsizetype MaxCabecera = 64 * 1024;

private:
    enum TTrozo { Tamano, Datos, FinDatos, Cola };
    void Fallar(const QString &motivo);
    void LeerCabecera();
    bool LeerLinea(QByteArray *linea);   // from FPendiente, without CR LF
    void LeerTrozos();
    void Tomar(qsizetype n);

    TEstado FEstado = EnCabecera;
    QString FError;
    QByteArray FPendiente;   // bytes received and not yet read
    qsizetype FBuscado = 0;  // of FPendiente, already searched for the head's end
    int FCodigo = 0;
    QString FRazon;
    qint64 FLongitud = -1;
    bool FTrozos = false;
    TTrozo FTrozo = Tamano;
    qint64 FQuedan = 0;      // of the chunk being read
    QByteArray FCuerpo;
};

// The request the download window sends for `direccion` (an http:// address).
QByteArray PeticionHttp(const QUrl &direccion);
