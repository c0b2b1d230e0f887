#pragma once
// One HTTP/1.1 answer read as its bytes arrive: the status line, the header
// lines and the framing of the body. The web page client and Terrolan's
// downloads both read through it, so they agree on what an answer is:
//
//   TLectorHttp lector;
//   lector.Anadir(socket.readAll());   // as often as bytes come
//   if (lector.CabeceraLeida()) ... lector.Codigo(), lector.Longitud() ...
//   lector.Cerrado();                  // when the server closes
//   if (lector.Estado() == TLectorHttp::Terminado) ... lector.Cuerpo() ...
//
// A status line is "HTTP/" and a version (digit, ".", digit), a blank and
// a status of three digits (100 to 599), then a blank and the reason.
// Informational answers (1xx) before the real one are skipped; 204 and 304
// have no body. A body ends with its Content-Length, with its last chunk
// (chunked bodies are decoded; a chunk size is hexadecimal digits, maybe
// followed by ";" and an extension), or, when neither is given, with the
// connection. Whatever cannot be read as HTTP fails with a Spanish reason
// (Error()); the bytes not read then stay in Resto().
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TLectorHttp {
public:
    enum TEstado { EnCabecera, EnCuerpo, Terminado, Fallido };

    // Any byte past a finished or failed answer is ignored.
    void Anadir(QByteArrayView datos);
    // The server closed the connection: the end of a body that gave no
    // length, a failure for any other.
    void Cerrado();

    TEstado Estado() const { return FEstado; }
    // The head of the answer was read whole and accepted.
    bool CabeceraLeida() const { return FCabeceraLeida; }
    QString Error() const { return FError; }
    int Codigo() const { return FCodigo; }
    QString Razon() const { return FRazon; }
    // Content-Length, -1 when the answer gives none (chunked, or until close).
    qint64 Longitud() const { return FLongitud; }
    bool Trozos() const { return FTrozos; }
    // The body ends only when the server closes.
    bool HastaElCierre() const { return FCabeceraLeida && !FTrozos && FLongitud < 0; }
    // The head's bytes as they came (informational answers included), up to
    // and with the empty line that ends it.
    const QByteArray &Cabecera() const { return FCabecera; }
    // The body as far as it came, decoded.
    const QByteArray &Cuerpo() const { return FCuerpo; }
    // Bytes received and not read: where a failure stopped the reading.
    const QByteArray &Resto() const { return FPendiente; }

    // A head longer than this fails.
    static constexpr qsizetype MaxCabecera = 64 * 1024;

private:
    enum TTrozo { Tamano, Datos, FinDatos, Cola };
    void Fallar(const QString &motivo);
    void LeerCabecera();
    // The next line of FPendiente, without CR LF; false until it is whole.
    bool VerLinea(QByteArray *linea, qsizetype *largo) const;
    void LeerTrozos();
    void Tomar(qsizetype n);

    TEstado FEstado = EnCabecera;
    bool FCabeceraLeida = false;
    QString FError;
    QByteArray FPendiente;   // bytes received and not yet read
    qsizetype FBuscado = 0;  // of FPendiente, already searched for the head's end
    QByteArray FCabecera;
    int FCodigo = 0;
    QString FRazon;
    qint64 FLongitud = -1;
    bool FTrozos = false;
    TTrozo FTrozo = Tamano;
    qint64 FQuedan = 0;      // of the chunk being read
    QByteArray FCuerpo;
};
