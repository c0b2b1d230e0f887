/*
 * Reads an interchange file into records and writes them to FMPAIS, provincias and pueblos.
 * LeerTextoInt decodes the text, cuts it into lines and feeds each to a TLector. The reader checks
 * each line, appends a TRegistroInt and carries the current country and province from line to
 * line, so a bad line throws before any row is written. GrabarFicheroInt upserts the records in
 * file order through three prepared statements. ImportarFichero chains these steps and, for a
 * package, leaves its text file beside it and removes the package after the commit.
 */
#include "uimp_int.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "kqdataset.h"
#include "kqfichero.h"
#include "kqsqlite.h"
#include "ubarra.h"
#include "uimpexp.h"
#include "upath.h"
#include "uzip.h"

namespace {

// Records written between two reports of progress.
constexpr int PasoAvance = 1024;

// Keeps the current country (FPais) and province (FProvincia, FHayProvincia) between calls, so
// Linea must get the lines in file order. FLinea points into the caller's text and is valid only
// during a call, for Fallo's message.
class TLector {
public:
    explicit TLector(const QString &nombre) : FNombre(nombre) {}

    void Linea(QStringView linea, int numero)
    {
        FLinea = linea;
        FNumero = numero;
        // The type is field 1: "0001#41#Sevilla" gives type "0001", number "41" and name
        // "Sevilla".
        const TCampos c = SepararCampos(linea);
        const QStringView tipo = c.Campo(1);
        // Lines of any other type are skipped unread, whatever they hold.
        if (tipo != TipoPais && tipo != TipoProvincia && tipo != TipoPueblo)
            return;
        // The length limit applies only to lines of the three known types, since the others
        // returned above.
        if (linea.size() > MaxLineaInt)
            Fallo(QStringLiteral("tiene más de %1 caracteres").arg(MaxLineaInt));
        if (tipo == TipoPais)
            Pais(c);
        else if (tipo == TipoProvincia)
            Provincia(c);
        else
            Pueblo(c);
    }

    TFicheroInt Datos;

private:
    void Pais(const TCampos &c)
    {
        const QStringView codigo = c.Campo(2);
        if (codigo.isEmpty())
            Fallo(QStringLiteral("falta el código del país"));
        Valor(codigo, AnchoCodigoPais, QStringLiteral("el código del país"));
        Valor(c.Campo(3), AnchoNombre, QStringLiteral("el nombre del país"));
        FPais = codigo.toString();
        // A new country forgets the last province, so a town right after a country line is refused
        // instead of joining the previous country's province.
        FHayProvincia = false;
        Datos.Registros.append({TRegistroInt::tiPais, FPais, 0, 0, c.Campo(3).toString()});
    }

    void Provincia(const TCampos &c)
    {
        if (FPais.isEmpty())
            Fallo(QStringLiteral("una provincia sin una línea de país antes"));
        FProvincia = Numero(c.Campo(2), QStringLiteral("provincia"));
        FHayProvincia = true;
        Valor(c.Campo(3), AnchoNombre, QStringLiteral("el nombre de la provincia"));
        Datos.Registros.append({TRegistroInt::tiProvincia, FPais, FProvincia, 0, c.Campo(3).toString()});
    }

    void Pueblo(const TCampos &c)
    {
        if (!FHayProvincia)
            Fallo(QStringLiteral("una población sin una línea de provincia antes"));
        // A town takes the number of the last province line read.
        const int numero = Numero(c.Campo(2), QStringLiteral("población"));
        Valor(c.Campo(3), AnchoNombre, QStringLiteral("el nombre de la población"));
        Datos.Registros.append({TRegistroInt::tiPueblo, FPais, FProvincia, numero, c.Campo(3).toString()});
    }

    int Numero(QStringView texto, const QString &que)
    {
        bool ok = false;
        // Fails on an empty field or a value that is no int, such as "" or "12a"; a sign, as in
        // "-3", is accepted.
        const int n = texto.toInt(&ok);
        if (!ok)
            Fallo(QStringLiteral("el número de %1 \"%2\" no es un número entero").arg(que, texto.toString()));
        return n;
    }

    // The export's own rule: what could not be written back is not stored.
    void Valor(QStringView texto, int ancho, const QString &que)
    {
        const QString problema = ProblemaCampo(texto, ancho);
        if (!problema.isEmpty())
            Fallo(que + u' ' + problema);
    }

    // Always throws. The line is cut to its first 60 characters and passed through TextoVisible,
    // with its 1-based number.
    [[noreturn]] void Fallo(const QString &motivo)
    {
        throw EInOutError(QStringLiteral("El fichero %1 no es válido: línea %2 (\"%3\"): %4")
                              .arg(FNombre)
                              .arg(FNumero)
                              .arg(TextoVisible(FLinea.left(60)), motivo));
    }

    const QString FNombre;
    QStringView FLinea;
    int FNumero = 0;
    QString FPais;
    int FProvincia = 0;
    bool FHayProvincia = false;
};

// An import that would change nothing says why.
QString SinDatos(const QString &fichero)
{
    QString texto = QStringLiteral("El fichero %1 no trae ningún país, provincia ni población: no se ha importado nada")
                        .arg(fichero);
    // "PORTUGAL.INT.ZLIB" was read as text: the likely cause.
    if (!EsPaquete(fichero) && fichero.endsWith(QLatin1String(".zlib"), Qt::CaseInsensitive))
        texto += QStringLiteral(".\rNo se ha descomprimido: solo se descomprime un paquete cuyo nombre acaba en un "
                                "único \".zlib\", en minúsculas");
    return texto;
}

// Prepared once on the connection and reused for every record of its type; a failure to prepare
// raises EDatabaseError.
QSqlQuery Preparar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text());
    return q;
}

} // namespace

int TFicheroInt::NumeroProvincias() const
{
    int n = 0;
    for (const TRegistroInt &r : Registros)
        if (r.Tipo == TRegistroInt::tiProvincia)
            ++n;
    return n;
}

QStringList TFicheroInt::Paises() const
{
    QStringList r;
    for (const TRegistroInt &reg : Registros)
        if (reg.Tipo == TRegistroInt::tiPais)
            r << reg.CodigoPais;
    return r;
}

TFicheroInt LeerTextoInt(const QByteArray &texto, const QString &nombre)
{
    const QString todo = DecodificarInt(texto);
    const QStringView resto(todo);
    TLector lector(nombre);
    int numero = 0;
    qsizetype desde = 0;
    while (desde < resto.size()) {
        qsizetype fin = resto.indexOf(u'\n', desde);
        if (fin < 0)
            fin = resto.size();
        QStringView linea = resto.mid(desde, fin - desde);
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        lector.Linea(linea, ++numero);
        desde = fin + 1;
    }
    // Datos is a member, so the move hands it over instead of copying every record.
    return std::move(lector.Datos);
}

QByteArray LeerTextoFichero(const QString &fichero)
{
    // A plain file is read under the MaxDescomprimido limit.
    return EsPaquete(fichero) ? LeerPaquete(fichero) : LeerFicheroLimitado(fichero, MaxDescomprimido);
}

TFicheroInt LeerFicheroInt(const QString &fichero)
{
    return LeerTextoInt(LeerTextoFichero(fichero), fichero);
}

void GrabarFicheroInt(const TFicheroInt &datos, const QString &conexion,
                      const std::function<void(int hechos)> &avance)
{
    // Takes the connection by name without opening it; no transaction is begun here.
    const QSqlDatabase db = QSqlDatabase::database(conexion, false);
    // A stored country keeps its name; provinces and towns take the file's.
    QSqlQuery pais = Preparar(db, QStringLiteral("insert into FMPAIS (cod, pais) values (?, ?) "
                                                 "on conflict (cod) do nothing"));
    QSqlQuery provincia = Preparar(db, QStringLiteral("insert into provincias (pais, idProvincia, provincia) "
                                                      "values (?, ?, ?) on conflict (pais, idProvincia) "
                                                      "do update set provincia = excluded.provincia"));
    QSqlQuery pueblo = Preparar(db, QStringLiteral("insert into pueblos (pais, RefProvincia, idpueblo, pueblo) "
                                                   "values (?, ?, ?, ?) on conflict (pais, RefProvincia, idpueblo) "
                                                   "do update set pueblo = excluded.pueblo"));
    int hechos = 0;
    for (const TRegistroInt &r : datos.Registros) {
        // Each of the three record types sets q and binds its values by position.
        QSqlQuery *q = nullptr;
        switch (r.Tipo) {
        case TRegistroInt::tiPais:
            q = &pais;
            q->bindValue(0, r.CodigoPais);
            q->bindValue(1, r.Nombre);
            break;
        case TRegistroInt::tiProvincia:
            q = &provincia;
            q->bindValue(0, r.CodigoPais);
            q->bindValue(1, r.Provincia);
            q->bindValue(2, r.Nombre);
            break;
        case TRegistroInt::tiPueblo:
            q = &pueblo;
            q->bindValue(0, r.CodigoPais);
            q->bindValue(1, r.Provincia);
            q->bindValue(2, r.Pueblo);
            q->bindValue(3, r.Nombre);
            break;
        }
        if (!q->exec()) {
            // The engine's English about the disk would say nothing to the user.
            if (DiscoLlenoBD(q->lastError()))
                throw EDatabaseError(QStringLiteral("No se han podido grabar los datos: ") + TextoDiscoLleno());
            // The record number is the 1-based position in Registros, so a failure on the first
            // record says 1.
            throw EDatabaseError(QStringLiteral("No se puede grabar el registro %1 (%2 %3): %4")
                                     .arg(hechos + 1)
                                     .arg(r.CodigoPais)
                                     .arg(r.Nombre, q->lastError().text()));
        }
        ++hechos;
        // Reports every PasoAvance records: with 3000 records, `avance` hears 1024 and 2048, then
        // 3000 below.
        if (avance && hechos % PasoAvance == 0)
            avance(hechos);
    }
    // The total is always reported last, also for zero records, and is heard twice when it is a
    // multiple of 1024 (2048 after 2048).
    if (avance)
        avance(int(datos.Registros.size()));
}

void ImportarFichero(const QString &fichero, const QString &conexion)
{
    // A path that is no regular file returns without a message.
    if (!QFileInfo(fichero).isFile())
        return;
    const bool paquete = EsPaquete(fichero);
    const QByteArray texto = LeerTextoFichero(fichero);
    // The whole file is parsed before the bar opens or the transaction starts, so a bad line
    // throws with nothing written.
    const TFicheroInt datos = LeerTextoInt(texto, fichero);
    if (datos.Registros.isEmpty())
        throw EInOutError(SinDatos(fichero));
    // Drops the 5 characters of ".zlib": "espa_a.int.zlib" gives "espa_a.int".
    const QString ficheroTexto = paquete ? fichero.chopped(5) : fichero;

    IniciarBarra(QStringLiteral("Importando fichero"),
                 QStringLiteral("Procesando datos: ") + QFileInfo(ficheroTexto).absoluteFilePath(),
                 int(datos.Registros.size()));
    const auto cerrar = qScopeGuard([] { CerrarBarra(); });
    TTransaction transaccion(conexion);
    GrabarFicheroInt(datos, conexion, [](int hechos) { PosicionBarra(hechos); });
    // The text file is written before the commit, so a failed write throws and the commit is
    // skipped.
    if (paquete) {
        QString error;
        if (!GrabarFichero(ficheroTexto, texto, &error))
            throw EInOutError(error);
    }
    transaccion.commit();
    // Removal comes after the commit; if it fails, the message says the data are already in.
    if (paquete && !QFile::remove(fichero))
        throw EInOutError(QStringLiteral("Los datos se han importado, pero no se puede borrar el fichero %1")
                              .arg(fichero));
}
