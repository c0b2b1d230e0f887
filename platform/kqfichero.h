#pragma once
// The one checked way the suite writes files. Every write, the flush and an
// fsync are checked before the file is put in place, because QSaveFile's
// commit() alone can report success after a failed flush (a full disk).
// On failure the old file stays byte-identical and the caller gets false and
// a Spanish reason ("No se puede escribir el fichero <path>: <motivo>"); a
// full disk is said in the suite's own words (TextoSinEspacio).
// Neither function creates folders.
//
// A file written under a staging name (a copy that a rename puts in place
// later, a download in a private folder) is written for a folder the user
// knows: given `carpeta`, a failure names that folder and never the staging
// name ("No se puede escribir en la carpeta <carpeta>: <motivo>").
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Replaces `fichero` with `datos` atomically. `permisos`, when given, are set
// on the new file before it replaces the old one (e.g. owner-only settings).
bool GrabarFichero(const QString &fichero, const QByteArray &datos, QString *error = nullptr,
                   std::optional<QFileDevice::Permissions> permisos = {}, const QString &carpeta = QString());

// The suite's words for a disk without room for a file (the database has
// its own, which say which disk: TextoDiscoLleno).
QString TextoSinEspacio();

// The system's reason for a failed file operation, as the suite says it:
// its own words for a full disk (the C library's are English wherever no
// Spanish locale is installed), the system's for anything else.
QString MotivoSistema(int codigo);              // an errno value
QString MotivoSistema(const QString &motivo);   // a device's errorString()

// True when a reason given by the writers (these, the settings files', the
// database's) is that the disk is full.
bool FaltaEspacio(const QString &error);

// Copies `origen` into a new file `destino`; fails when `destino` exists.
// A copy that fails half-way removes what it had written.
bool CopiarFichero(const QString &origen, const QString &destino, QString *error = nullptr,
                   const QString &carpeta = QString());

// For tests only: the writes of both functions from now on fail as on a disk
// with `bytesLibres` bytes left (counted down across writes); -1 turns it off.
void SimularDiscoLleno(qint64 bytesLibres);

class QPrinter;

// A printer that writes a file (a PDF) writes it to memory instead; then
// Confirmar() checks that it is whole and puts it in place through
// GrabarFichero, so a disk that fills up is reported and the old file stays
// as it was. A print that fails or is never confirmed writes nothing.
//   TSalidaImpresora salida(impresora);
//   ... paint ...
//   ok = ok && salida.Confirmar(&error);
class TSalidaImpresora {
public:
    explicit TSalidaImpresora(QPrinter &impresora);
    ~TSalidaImpresora();
    TSalidaImpresora(const TSalidaImpresora &) = delete;
    TSalidaImpresora &operator=(const TSalidaImpresora &) = delete;
    bool Confirmar(QString *error = nullptr);

private:
    void Devolver();

    QPrinter &FImpresora;
    QString FDestino;   // empty: the printer writes no file
    int FMemoria = -1;  // the memory file the printer writes
};
