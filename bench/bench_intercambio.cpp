// Interchange packages of 100,000 towns (200 provinces x 500):
// (a) import of the package into an empty database, against the floor of
// prepared inserts of the same rows in one transaction; (b) export of the
// country to a package, against one select of the towns plus one file
// write of the text. Goals: import <= 1.5x, export <= 2x of the floor.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "kqdataset.h"
#include "testutil.h"
#include "uexp_int.h"
#include "uimp_int.h"
#include "uzip.h"

namespace {

// 200 × 500 = 100,000 towns, plus one line per province: 100,200 rows.
constexpr int kProvincias = 200;
constexpr int kPueblos = 500;
// Counted passes; each loop also runs one more, uncounted warm-up pass first.
constexpr int kVueltas = 5;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }
// The fastest run; 0 for an empty list.
double Mejor(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

struct Fila {
    int provincia;
    int pueblo;   // 0: the province's own line
    QString nombre;
};

// Each province's own line comes just before its 500 towns; town m is named with m × 37, so
// province 3, town 2 gives "Villanueva de la Cañada 3-74".
std::vector<Fila> Filas()
{
    std::vector<Fila> f;
    f.reserve(kProvincias * (kPueblos + 1));
    for (int p = 1; p <= kProvincias; ++p) {
        f.push_back({p, 0, QStringLiteral("Provincia número %1").arg(p)});
        for (int m = 1; m <= kPueblos; ++m)
            f.push_back({p, m, QStringLiteral("Villanueva de la Cañada %1-%2").arg(p).arg(m * 37)});
    }
    return f;
}

QByteArray Texto(const std::vector<Fila> &filas)
{
    QString t = QStringLiteral("0000#XX#País de prueba\r\n");
    for (const Fila &f : filas)
        t += f.pueblo == 0 ? QStringLiteral("0001#%1#%2\r\n").arg(f.provincia).arg(f.nombre)
                           : QStringLiteral("0002#%1#%2\r\n").arg(f.pueblo).arg(f.nombre);
    // The accented letters in the names fit in Latin-1.
    return t.toLatin1();
}

// A new empty database under the connection `nombre`.
bool Abrir(const QString &nombre, const QString &fichero)
{
    // Each pass starts from a new, empty file, so every import writes all rows again.
    QFile::remove(fichero);
    if (!testutil::crearBaseDatos(fichero, false))
        return false;
    QSqlDatabase db = QSqlDatabase::contains(nombre) ? QSqlDatabase::database(nombre, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
    // The connection is reused when it already exists; it is closed first because a changed
    // database name only takes effect on the next open.
    db.close();
    db.setDatabaseName(fichero);
    return db.open();
}

void Cerrar(const QString &nombre)
{
    QSqlDatabase::database(nombre, false).close();
}

double SueloImportacion(const std::vector<Fila> &filas, const QString &fichero)
{
    QElapsedTimer t;
    if (!Abrir(QStringLiteral("suelo"), fichero))
        return -1;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("suelo"));
    // Timing starts after the database has been created, so only the inserts and the commit count.
    t.start();
    db.transaction();
    QSqlQuery pais(db), prov(db), pueb(db);
    pais.prepare(QStringLiteral("insert into FMPAIS (cod, pais) values (?, ?)"));
    prov.prepare(QStringLiteral("insert into provincias (pais, idProvincia, provincia) values (?, ?, ?)"));
    pueb.prepare(QStringLiteral("insert into pueblos (pais, RefProvincia, idpueblo, pueblo) values (?, ?, ?, ?)"));
    const QString xx = QStringLiteral("XX");
    pais.bindValue(0, xx);
    pais.bindValue(1, QStringLiteral("País de prueba"));
    bool ok = pais.exec();
    for (const Fila &f : filas) {
        if (f.pueblo == 0) {
            prov.bindValue(0, xx);
            prov.bindValue(1, f.provincia);
            prov.bindValue(2, f.nombre);
            // `&& ok` comes after exec, so every insert still runs after an earlier one has
            // failed.
            ok = prov.exec() && ok;
        } else {
            pueb.bindValue(0, xx);
            pueb.bindValue(1, f.provincia);
            pueb.bindValue(2, f.pueblo);
            pueb.bindValue(3, f.nombre);
            ok = pueb.exec() && ok;
        }
    }
    ok = db.commit() && ok;
    const double r = ms(t);
    // Closed so the next pass can delete and recreate the file.
    Cerrar(QStringLiteral("suelo"));
    return ok ? r : -1;
}

double Importacion(const QByteArray &paquete, const QString &carpeta, const QString &fichero)
{
    if (!Abrir(QStringLiteral("beta"), fichero))
        return -1;
    const QString destino = QDir(carpeta).filePath(QStringLiteral("xx.int.zlib"));
    // Removes any xx.int in the folder, so only the package written here is there before the
    // import.
    QFile::remove(QDir(carpeta).filePath(QStringLiteral("xx.int")));
    QFile f(destino);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(paquete) != paquete.size())
        return -1;
    f.close();
    QElapsedTimer t;
    // Only ImportarFichero is timed; writing the package and counting the towns are not.
    t.start();
    try {
        ImportarFichero(destino, QStringLiteral("beta"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "import: %s\n", e.what());
        return -1;
    }
    const double r = ms(t);
    const int pueblos = SelectValue(QStringLiteral("select count(*) from pueblos")).toInt();
    // A wrong count is only reported; the time is still returned.
    if (pueblos != kProvincias * kPueblos)
        std::fprintf(stderr, "import gave %d towns\n", pueblos);
    return r;
}

double SueloExportacion(const QString &fichero)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    q.setForwardOnly(true);
    // The floor reads only the town rows, ordered; it writes no country or province lines.
    q.exec(QStringLiteral("select RefProvincia, idpueblo, pueblo from pueblos where pais = 'XX' "
                          "order by RefProvincia, idpueblo"));
    QString t2;
    while (q.next()) {
        t2 += QStringLiteral("0002#");
        t2 += QString::number(q.value(1).toInt());
        t2 += u'#';
        t2 += q.value(2).toString();
        t2 += QStringLiteral("\r\n");
    }
    QFile f(fichero);
    // The text is built in full, then written in one go; the time includes both.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(t2.toLatin1()) < 0)
        return -1;
    f.close();
    return ms(t);
}

double Exportacion(const QString &fichero)
{
    QElapsedTimer t;
    t.start();
    int provincias = 0;
    try {
        // The province count it returns is not used here.
        ExportarPais(QStringLiteral("XX"), fichero, &provincias, QStringLiteral("beta"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "export: %s\n", e.what());
        return -1;
    }
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testutil::ProgramFolder pf(false);
    const QString carpeta = pf.path();

    const std::vector<Fila> filas = Filas();
    const QByteArray texto = Texto(filas);
    const QByteArray paquete = ComprimirDatos(texto);
    std::printf("package: %d provinces x %d towns, text %lld bytes, package %lld bytes\n", kProvincias, kPueblos,
                qlonglong(texto.size()), qlonglong(paquete.size()));

    std::vector<double> suelo, nuestra;
    // Six passes; the first is dropped, so `suelo` and `nuestra` keep five each.
    for (int i = 0; i <= kVueltas; ++i) {
        const double a = SueloImportacion(filas, QDir(carpeta).filePath(QStringLiteral("suelo.sqlite")));
        const double b = Importacion(paquete, carpeta, QDir(carpeta).filePath(QStringLiteral("beta.sqlite")));
        // Any failed pass ends the program with 1.
        if (a < 0 || b < 0)
            return 1;
        if (i > 0) {   // the first pass only warms up
            suelo.push_back(a);
            nuestra.push_back(b);
        }
    }
    // Our best over the floor's best: 150 ms against 100 ms gives 1.50, right at the goal.
    const double si = Mejor(suelo), ni = Mejor(nuestra);
    std::printf("import: floor (prepared inserts, one transaction) %.1f ms, ImportarFichero %.1f ms, ratio %.2f (goal <= 1.5)\n",
                si, ni, ni / si);

    // The last import left the country in "beta".
    std::vector<double> sueloE, nuestraE;
    // Both exports read the same "beta" database, which holds the rows of the last import.
    for (int i = 0; i <= kVueltas; ++i) {
        const double a = SueloExportacion(QDir(carpeta).filePath(QStringLiteral("suelo.int")));
        const double b = Exportacion(QDir(carpeta).filePath(QStringLiteral("xx.int")));
        if (a < 0 || b < 0)
            return 1;
        if (i > 0) {
            sueloE.push_back(a);
            nuestraE.push_back(b);
        }
    }
    const double se = Mejor(sueloE), ne = Mejor(nuestraE);
    std::printf("export: floor (one select, one file write) %.1f ms, ExportarPais %.1f ms, ratio %.2f (goal <= 2)\n",
                se, ne, ne / se);
    // Closes the connection that Abrir opened for the imports and that the exports then used.
    Cerrar(QStringLiteral("beta"));
    return 0;
}
