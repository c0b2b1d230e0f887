/*
 * Turns the rows of FMPAIS, provincias and pueblos into interchange text and writes it compressed:
 * one package per country, plus a catalogue. EscribirTextoPais reads one country and merges two
 * ordered queries, provinces and towns, into lines. It encodes them and hands them to a sink in
 * pieces of about TamanoTrozo characters. TextoPais joins the pieces and PaquetePais feeds them to
 * a TCompresor. ExportarPais writes one package under the progress window. GenerarFicheroMaestro
 * checks every code and file name first, then builds every package in memory, and only then writes
 * the packages and, last, the catalogue.
 */
#include "uexp_int.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "kqdataset.h"
#include "kqfichero.h"
#include "ubarra.h"
#include "uimpexp.h"
#include "upath.h"
#include "uzip.h"

namespace {

// `fila` names the row in the message; it is made only for a refusal.
template <class Fila>
void Comprobar(QStringView valor, int ancho, const Fila &fila)
{
    // The refused value goes into the message through TextoVisible, so a CR or NUL it holds cannot
    // break the text shown.
    const QString problema = ProblemaCampo(valor, ancho);
    if (!problema.isEmpty())
        throw EInOutError(QStringLiteral("No se puede exportar %1: \"%2\" %3").arg(fila(), TextoVisible(valor), problema));
}

void Grabar(const QString &fichero, const QByteArray &datos)
{
    QString error;
    // GrabarFichero reports failure by returning false with its reason in `error`; raising it
    // stops the caller at the first file that could not be written.
    if (!GrabarFichero(fichero, datos, &error))
        throw EInOutError(error);
}

// One catalogue entry. GenerarFicheroMaestro fills Fichero and Provincias, and Paquete keeps the
// compressed package in memory until every country has been built.
struct TPaisCatalogo {
    QString Codigo;
    QString Nombre;
    QString Fichero;   // without folder
    int Provincias = 0;
    QByteArray Paquete;
};

// Codes name the catalogue's sections and are its values.
void ComprobarCodigoCatalogo(const QString &cod)
{
    for (const QChar c : cod)
        if (c == u'[' || c == u']' || c == u'=')
            throw EInOutError(QStringLiteral("No se puede generar el fichero maestro: el código de país \"%1\" "
                                             "contiene \"%2\"").arg(cod, c));
}

// An INI-style text: a [main] section with the version and one pais<i> key per country in list
// order (pais0, pais1, ...), then one section per country with its name, package file and province
// count.
QByteArray TextoCatalogo(const QList<TPaisCatalogo> &paises)
{
    QStringList l;
    l << QStringLiteral("[main]") << QStringLiteral("version=") + VersionCatalogo;
    for (int i = 0; i < paises.size(); ++i)
        l << QStringLiteral("pais%1=%2").arg(i).arg(paises.at(i).Codigo);
    for (const TPaisCatalogo &p : paises) {
        l << QString() << QLatin1Char('[') + p.Codigo + QLatin1Char(']');
        l << QStringLiteral("name=") + p.Nombre;
        l << QStringLiteral("filename=") + p.Fichero;
        l << QStringLiteral("nlines=%1").arg(p.Provincias);
    }
    // Joining leaves the last line without its end, so one more CR LF is appended to end every
    // line alike.
    return CodificarInt(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace

namespace {

// Pieces of the text handed on while it is made, for the compressor to
// work on them meanwhile.
constexpr qsizetype TamanoTrozo = 64 * 1024;

// The pieces handed to `salida` are already encoded, and in order they make the whole text. A
// missing country, or a bad code or name, throws before anything is handed on. A bad province or
// town throws midway, after some pieces may have gone out. `provincias` is set only once the whole
// country was written.
void EscribirTextoPais(const QString &cod, int *provincias, const QString &conexion,
                       const std::function<void()> &provinciaHecha,
                       const std::function<void(QByteArray)> &salida)
{
    QSqlQuery pais = AbrirConsulta(QStringLiteral("select cod, pais from FMPAIS where cod = ?"), {cod}, conexion);
    if (!pais.next())
        throw EInOutError(QStringLiteral("No existe el país %1").arg(cod));
    const QString codigo = pais.value(0).toString();
    const QString nombre = pais.value(1).toString();
    // Releases the country query's results before the province and town queries run on the same
    // connection.
    pais.finish();
    const auto filaPais = [&] { return QStringLiteral("el país %1").arg(codigo); };
    if (codigo.isEmpty())
        throw EInOutError(QStringLiteral("No se puede exportar un país sin código"));
    Comprobar(codigo, AnchoCodigoPais, filaPais);
    Comprobar(nombre, AnchoNombre, filaPais);

    QString t;
    // The margin holds the one line that crosses the threshold before the flush; every field is
    // checked first, so a line stays under 100 characters.
    t.reserve(TamanoTrozo + 256);
    const auto linea = [&](const QString &tipo, const QString &campo2, const QString &campo3) {
        t += tipo;
        t += SeparadorInt;
        t += campo2;
        t += SeparadorInt;
        t += campo3;
        t += QLatin1String("\r\n");
        // CodificarInt gives one byte per character, so each piece is about 64 KiB: a buffer
        // reaching 65560 characters is encoded, handed on and emptied.
        if (t.size() >= TamanoTrozo) {
            salida(CodificarInt(t));
            t.clear();
        }
    };
    linea(TipoPais, codigo, nombre);

    QSqlQuery prov = AbrirConsulta(QStringLiteral("select idProvincia, provincia from provincias "
                                                  "where pais = ? order by idProvincia"), {codigo}, conexion);
    QSqlQuery pueb = AbrirConsulta(QStringLiteral("select RefProvincia, idpueblo, pueblo from pueblos "
                                                  "where pais = ? order by RefProvincia, idpueblo"), {codigo}, conexion);
    // Both in key order: each province takes the towns that follow for it,
    // and towns of a province that is not stored are left out.
    bool hayPueblo = pueb.next();
    int n = 0;
    while (prov.next()) {
        const int id = prov.value(0).toInt();
        const QString nombreProv = prov.value(1).toString();
        Comprobar(nombreProv, AnchoNombre, [&] { return QStringLiteral("la provincia %1 del país %2").arg(id).arg(codigo); });
        linea(TipoProvincia, QString::number(id), nombreProv);
        // Skips towns whose province number is below the current one: with provinces 1, 2 and 4
        // stored, towns of province 3 are passed over on the way to 4.
        while (hayPueblo && pueb.value(0).toInt() < id)
            hayPueblo = pueb.next();
        // Takes every town with this province's number and stops on the first town of a later
        // province, which waits for the next province.
        while (hayPueblo && pueb.value(0).toInt() == id) {
            const int idPueblo = pueb.value(1).toInt();
            const QString nombrePueb = pueb.value(2).toString();
            Comprobar(nombrePueb, AnchoNombre, [&] {
                return QStringLiteral("la población %1 de la provincia %2 del país %3").arg(idPueblo).arg(id).arg(codigo);
            });
            linea(TipoPueblo, QString::number(idPueblo), nombrePueb);
            hayPueblo = pueb.next();
        }
        ++n;
        if (provinciaHecha)
            provinciaHecha();
    }
    // next() returning false can mean the end or an error, so the error state is checked once the
    // loop ends; the province query's error is reported first.
    if (prov.lastError().isValid() || pueb.lastError().isValid())
        throw EDatabaseError(prov.lastError().isValid() ? prov.lastError().text() : pueb.lastError().text());
    // Flushes the rest; a country with no provinces still gives its one country line here.
    if (!t.isEmpty())
        salida(CodificarInt(t));
    if (provincias)
        *provincias = n;
}

} // namespace

QByteArray TextoPais(const QString &cod, int *provincias, const QString &conexion,
                     const std::function<void()> &provinciaHecha)
{
    QByteArray texto;
    EscribirTextoPais(cod, provincias, conexion, provinciaHecha, [&texto](QByteArray trozo) { texto += trozo; });
    return texto;
}

// Each piece is moved into the compressor as it is made; Terminar then gives the package bytes.
QByteArray PaquetePais(const QString &cod, int *provincias, const QString &conexion,
                       const std::function<void()> &provinciaHecha)
{
    TCompresor compresor;
    EscribirTextoPais(cod, provincias, conexion, provinciaHecha,
                      [&compresor](QByteArray trozo) { compresor.Anadir(std::move(trozo)); });
    return compresor.Terminar();
}

QString ExportarPais(const QString &cod, const QString &fichero, int *provincias, const QString &conexion)
{
    // The province count sizes the progress bar, which advances by one after each province; the
    // guard below closes it also on a throw.
    const int total = SelectValue(QStringLiteral("select count(*) from provincias where pais = ?"), {cod}, conexion).toInt();
    IniciarBarra(QStringLiteral("Exportando..."), QStringLiteral("generando fichero"), total);
    const auto cerrar = qScopeGuard([] { CerrarBarra(); });
    const QByteArray datos = PaquetePais(cod, provincias, conexion, [] { AvanzarBarra(1); });
    const QString paquete = fichero + QStringLiteral(".zlib");
    Grabar(paquete, datos);
    return paquete;
}

void GenerarFicheroMaestro(const QString &carpeta, const QString &conexion)
{
    QList<TPaisCatalogo> paises;
    {
        QSqlQuery q = AbrirConsulta(QStringLiteral("select cod, pais from FMPAIS order by cod"), {}, conexion);
        while (q.next())
            paises.append({q.value(0).toString(), q.value(1).toString(), QString(), 0, QByteArray()});
    }
    QHash<QString, QString> usados;   // file name -> country code
    for (TPaisCatalogo &p : paises) {
        ComprobarCodigoCatalogo(p.Codigo);
        p.Fichero = NombreFichero(p.Nombre) + QStringLiteral(".int.zlib");
        if (p.Nombre.isEmpty())
            throw EInOutError(QStringLiteral("No se puede generar el fichero maestro: el país %1 no tiene nombre")
                                  .arg(p.Codigo));
        // Names that differ only in case or punctuation clash: "Guinea-Bissau" and "Guinea Bissau"
        // both give "guinea_bissau.int.zlib". The map keeps the first code, so the message names
        // both countries.
        const auto otro = usados.constFind(p.Fichero);
        if (otro != usados.constEnd())
            throw EInOutError(QStringLiteral("No se puede generar el fichero maestro: los países %1 y %2 darían "
                                             "el mismo fichero %3").arg(*otro, p.Codigo, p.Fichero));
        usados.insert(p.Fichero, p.Codigo);
    }

    for (TPaisCatalogo &p : paises) {
        IniciarBarra(QStringLiteral("Exportando..."), QStringLiteral("generando fichero"),
                     SelectValue(QStringLiteral("select count(*) from provincias where pais = ?"), {p.Codigo}, conexion)
                         .toInt());
        const auto cerrar = qScopeGuard([] { CerrarBarra(); });
        p.Paquete = PaquetePais(p.Codigo, &p.Provincias, conexion, [] { AvanzarBarra(1); });
    }
    const QDir dir(carpeta);
    // Writing starts only after every package was built. A failed write stops here, so the
    // catalogue is not written, though packages already written remain.
    for (const TPaisCatalogo &p : paises)
        Grabar(dir.filePath(p.Fichero), p.Paquete);
    Grabar(dir.filePath(FicheroCatalogo), TextoCatalogo(paises));
}
