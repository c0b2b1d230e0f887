#pragma once
// The download window of Terrolan: a borderless box above the other
// windows with the state of the transfer and a thin bar. The wizard makes
// one for each download and fetches through it:
//
//   TfrDescarga descarga;
//   descarga.show();
//   if (descarga.Descargar(direccion, fichero, MaxPaquete)) ...   // `fichero` written whole
//
// Descargar waits in a local event loop, so the window repaints meanwhile,
// under three deadlines (PlazosDescarga) and a size cap; it speaks HTTP/1.1
// on its own socket (uhttp), so the first deadline ends with the first byte
// of the answer. Only http:// addresses are fetched. Any status but 200
// fails, and so does a redirection. A failed transfer is shown as "Error en
// la conexion" with the address and the reason, gives false and writes
// nothing; a file that cannot be written raises EInOutError. A second
// Descargar while one waits is refused. The window may be deleted during
// the wait: Descargar then returns false without touching it.
#include <QDateTime>
#include <QString>

#include "rep_base.h"

class QFrame;
class QLabel;
class QProgressBar;

struct TPlazosDescarga {
    int PrimerByte = 15000;   // ms from the request (connecting included) to the first byte of the answer
    int SinAvance = 30000;    // ms without a byte once the answer has begun
    int Total = 120000;       // ms for the whole transfer
};

TPlazosDescarga PlazosDescarga();
// Tests shorten them; TPlazosDescarga{} restores the defaults.
void EstablecerPlazosDescarga(const TPlazosDescarga &plazos);

// A size as the status shows it: "2,50 mgs" above 1048576 bytes, "3,00 ks"
// above 1024, else "500,00 bytes".
QString FormatoTamano(double bytes);

// The address as the status names it: longer than 15 characters, "..."
// and its last 16.
QString NombreCorto(const QString &direccion);

// "http://" and the host part of the address: "http://127.0.0.1:8000".
QString ServidorDireccion(const QString &direccion);

// The status of a transfer at `posicion` of `maximo` bytes (-1: unknown)
// `transcurrido` ms after it began: component, bytes, remaining time and
// speed, one per line ("\r").
QString TextoProgreso(const QString &nombre, qint64 posicion, qint64 maximo, qint64 transcurrido);

class TfrDescarga : public Tfrdep_base {
    Q_OBJECT
public:
    explicit TfrDescarga(QWidget *parent = nullptr);

    // `carpeta`, when `local` is a staging file, is the folder the user
    // knows it is fetched for: a file that cannot be written is told of it.
    bool Descargar(const QString &direccion, const QString &local, qint64 maximo,
                   const QString &carpeta = QString());
    void MostrarEstado(const QString &texto);

    QLabel *lbinfo;
    QLabel *Image1;
    QFrame *box;
    QProgressBar *barra;

private:
    // The body of the answer into `datos`; false and the reason otherwise.
    // Also false when the window was deleted during the wait.
    bool Transferir(const QString &direccion, qint64 maximo, QByteArray *datos, QString *motivo);
    // The answer begins, announcing `total` bytes (-1: unknown).
    void Comienzo(qint64 total);
    // A block came: `recibidos` bytes so far.
    void Progreso(qint64 recibidos, qint64 total);

    QDateTime FInicio;        // invalid until the answer begins
    QString FNombre;          // the address being fetched, as NombreCorto gives it
    bool FOcupado = false;
};
