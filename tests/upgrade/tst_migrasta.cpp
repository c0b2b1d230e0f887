// Migrasta on real SQLite files: a 3.0 database of Spain's places becomes a
// 3.1 database like a new one, keeping every row; a second run changes
// nothing; any failure leaves the file as it was and vz unstarted.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTest>
#include <QTranslator>

#include "base30.h"
#include "dmgen.h"
#include "kqfichero.h"
#include "kqsqlite.h"
#include "testutil.h"
#include "ubarra.h"
#include "umigra.h"

#include <csignal>
#include <unistd.h>

namespace {

using Filas = QStringList;

// Reads a database through a connection of its own, closed at once.
class Lector {
public:
    // The connection name carries this object's address, so two readers alive at once, such as a
    // temporary inside an expression built while another reader is open, never share a connection.
    // A failed open is not checked here: every query then fails, and filas reports that as its
    // only row.
    explicit Lector(const QString &fichero) : m_conexion(QStringLiteral("lector-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexion);
        db.setDatabaseName(fichero);
        db.open();
    }
    // The connection is fetched with open set to false, so it is not reopened just to be closed.
    // Every QSqlQuery made by filas is a local that is already gone, so removeDatabase finds
    // nothing still using the connection.
    ~Lector()
    {
        QSqlDatabase::database(m_conexion, false).close();
        QSqlDatabase::removeDatabase(m_conexion);
    }

    // Each row becomes one string, its fields joined by '|' and each field written as "type:value"
    // or as NULL. For example, a count of zero comes back as "qlonglong:0". Whole result sets can
    // then be compared with QCOMPARE, and a type change is caught as well as a value change.
    Filas filas(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_conexion, false));
        Filas out;
        if (!q.exec(sql))
            return {QStringLiteral("ERROR ") + sql};
        while (q.next()) {
            QStringList campos;
            // The column count is read from the current record, so the same code works for any
            // query shape.
            for (int i = 0; i < q.record().count(); ++i)
                campos << (q.isNull(i) ? QStringLiteral("NULL")
                                       : QStringLiteral("%1:%2").arg(q.value(i).typeName(), q.value(i).toString()));
            out << campos.join(u'|');
        }
        return out;
    }

    // Names are lowercased in SQL, so a table created as FMINM and one created as fminm count as
    // the same table. section(':', 1) removes the type prefix, so "QString:fminm" becomes "fminm".
    QStringList tablas() const
    {
        QStringList t;
        for (const QString &f : filas(QStringLiteral("select lower(name) from sqlite_master where type = 'table' order by 1")))
            t << f.section(u':', 1);
        return t;
    }

    // Column names come in cid order, which is the order the columns were created in. This gives a
    // snapshot of the 3.0 columns that can be reused later to select exactly those columns after
    // the upgrade.
    QStringList columnas(const QString &tabla) const
    {
        QStringList c;
        for (const QString &f : filas(QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(tabla)))
            c << f.section(u':', 1);
        return c;
    }

    // Columns (name, type, not null, place in the key) and indexes (name,
    // unique, origin, columns), each list sorted: what a table is, whatever
    // order its columns were added in.
    QStringList estructura(const QString &tabla) const
    {
        // Names are lowercased and types uppercased, so a column made with another letter case or
        // a different spelling of a type's case still matches the reference.
        QStringList d = filas(QStringLiteral("select lower(name), upper(type), \"notnull\", pk from pragma_table_info('%1')")
                                  .arg(tabla));
        // Each index row arrives as "QString:name|qlonglong:unique|QString:origin".
        for (const QString &ix : filas(QStringLiteral("select name, \"unique\", origin from pragma_index_list('%1')").arg(tabla))) {
            const QString nombre = ix.section(u'|', 0, 0).section(u':', 1);
            // The index line keeps the full typed row and adds its columns in key order, so two
            // indexes on the same columns in a different order still differ.
            d << QStringLiteral("index %1 %2").arg(ix, filas(QStringLiteral("select lower(name) from pragma_index_info('%1') "
                                                                            "order by seqno").arg(nombre)).join(u','));
        }
        // After sorting, column lines and index lines no longer depend on the order in which ALTER
        // TABLE or CREATE INDEX added them. Only what the table contains is compared.
        d.sort();
        return d;
    }

private:
    QString m_conexion;
};

// The messages shown, and what "Update" held when each was shown.
class DialogosConIni : public ScriptedDialogs {
public:
    // Holds one value per message, in the same order as the messages. actualizaEspana uses it to
    // show that the new version was already in the settings when the completion message appeared.
    QStringList updateAlMostrar;
    void showMessage(const QString &text) override
    {
        // The base call comes first, so texts() still records every message in order. The settings
        // are read after it.
        ScriptedDialogs::showMessage(text);
        updateAlMostrar << LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Update"));
    }
};

// The progress window reads its clock at every update, so the clock is
// where the test sees what the window showed: each text with the bar's
// maximum and the furthest position reached under it.
class TestigoBarra {
public:
    // One stretch of the progress window: a text shown under one maximum, with the highest bar
    // value seen during it.
    struct Paso {
        QString texto;
        int maximo;
        int posicion;
    };
    // Steps in the order they were seen. Consecutive readings with the same text and maximum are
    // merged into one step.
    QList<Paso> pasos;
    TestigoBarra()
    {
        // The closure captures this, so the witness must outlive every window update. Its
        // destructor removes the hook before the object goes away.
        EstablecerRelojBarra([this] {
            if (frBarra) {
                const QString t = frBarra->lbTexto->text();
                const int m = frBarra->Barra->maximum();
                const int p = frBarra->Barra->value();
                // A new step begins when the text or the maximum changes. Otherwise only the
                // furthest position is kept. For example, 52 readings under "Tabla provincias"
                // with maximum 52 merge into one step whose posicion ends at 52.
                if (pasos.isEmpty() || pasos.last().texto != t || pasos.last().maximo != m)
                    pasos << Paso{t, m, p};
                else
                    pasos.last().posicion = qMax(pasos.last().posicion, p);
            }
            // Real time is returned, so the window's pace and estimate behave as they do without
            // the witness.
            return QDateTime::currentDateTime();
        });
    }
    ~TestigoBarra() { EstablecerRelojBarra({}); }
    // Steps that differ only in maximum would repeat a text back to back. Those repeats are
    // collapsed, while a text that comes back later, such as "ejecutando consulta...", is kept
    // each time.
    QStringList textos() const
    {
        QStringList t;
        for (const Paso &p : pasos)
            if (t.isEmpty() || t.last() != p.texto)
                t << p.texto;
        return t;
    }
    // Returns the first step shown with that text, or null. The pointer points into pasos and
    // holds only while pasos is left unchanged.
    const Paso *paso(const QString &texto) const
    {
        for (const Paso &p : pasos)
            if (p.texto == texto)
                return &p;
        return nullptr;
    }
};

// A program folder whose database is of data version 3.0.
class Carpeta30 : public testutil::ProgramFolder {
public:
    // Creates the Databases folder and writes the 3.0 value of "Update" before the test builds the
    // database. Each test can then run the upgrade against this folder straight away.
    Carpeta30() : ProgramFolder(false)
    {
        QDir(path()).mkpath(QStringLiteral("Databases"));
        set(QStringLiteral("Preferencias"), QStringLiteral("Update"), QStringLiteral("30.10"));
        // Every message the upgrade shows goes to this recorder instead of to the screen. The
        // shared pointer stays here so the test can read it afterwards.
        dialogos = std::make_shared<DialogosConIni>();
        DialogService::setInstance(dialogos);
    }
    std::shared_ptr<DialogosConIni> dialogos;
};

// The prefix of the failure messages. fallos checks that a message starts with it and is longer
// than it, so some reason always follows.
const QString kEnUso = QStringLiteral("Seguramente el programa esta en uso. ");

// The child of a kill test: runs the upgrade of the program folder argv[2]
// and is killed as soon as the progress window shows the text argv[3].
int hijo(char **argv)
{
    // argv[3] is the progress text at which this process dies. It is compared on every clock read
    // of the window.
    const QString texto = QString::fromUtf8(argv[3]);
    EstablecerDirectorioPrograma(QString::fromLocal8Bit(argv[2]));
    // Messages are scripted and launches are only recorded, so the child neither blocks on a
    // dialog nor starts vz.
    DialogService::setInstance(std::make_shared<ScriptedDialogs>());
    Launcher::setInstance(std::make_shared<RecordedLauncher>());
    // SIGKILL cannot be caught. The process ends in the middle of whatever step showed the text,
    // with no rollback, no close and no settings write by the program itself.
    EstablecerRelojBarra([texto] {
        if (frBarra && frBarra->lbTexto->text() == texto)
            ::kill(::getpid(), SIGKILL);
        return QDateTime::currentDateTime();
    });
    // Runs the upgrade without the script argument. The kill happens from inside it.
    EjecutarMigracion(false);
    // Reached only if the text was never shown. The parent expects a crash exit, so a normal exit
    // with 3 makes that test fail.
    return 3;   // never killed
}

} // namespace

// Each test builds a 3.0 program folder, runs EjecutarMigracion, and checks the file, the
// settings, the messages and the recorded launches against a new 3.1 database built once in
// initTestCase.
class TestMigrasta : public QObject {
    Q_OBJECT
    QTemporaryDir referencia;
    // Table name -> structure of a new 3.1 database as vz leaves it.
    QMap<QString, QStringList> esquema31;

    // The bookkeeping of picture files is made by the first program that
    // recovers them (vz), not by the upgrade: it is left out.
    static QMap<QString, QStringList> esquema(const QString &fichero)
    {
        // The reader lives only for this call, so its connection is closed before any upgrade or
        // vz start runs on the same file.
        Lector l(fichero);
        QMap<QString, QStringList> e;
        for (const QString &t : l.tablas())
            if (t != QLatin1String("kqpendientes"))
                e.insert(t, l.estructura(t));
        return e;
    }

    // What vz does to the data at its start, after the upgrade started it.
    static void arrancarVz()
    {
        // Tdmgeneral is the data module vz starts with. CompletarEstructura adds what vz adds at
        // its start, so the reference and an upgraded file are compared after the same step.
        Tdmgeneral dm;
        // The module's own last error is printed, so a failure to connect shows its reason rather
        // than only a false condition.
        QVERIFY2(!dm.FalloConexion(), qPrintable(dm.UltimoError()));
        dm.CompletarEstructura();
    }

    void compararConEsquema31(const QString &fichero)
    {
        // Comparing the table names first reports a missing or extra table on its own line, before
        // any table's contents are compared.
        const QMap<QString, QStringList> e = esquema(fichero);
        QCOMPARE(e.keys(), esquema31.keys());
        for (auto it = esquema31.cbegin(); it != esquema31.cend(); ++it) {
            // The warning names the table, which QCOMPARE of two string lists would not print.
            if (e.value(it.key()) != it.value())
                qWarning().noquote() << "table" << it.key() << "differs";
            QCOMPARE(e.value(it.key()), it.value());
        }
    }

private slots:
    void initTestCase()
    {
        // A new 3.1 database with what vz adds at its start (the portfolio's
        // index, the demand columns): an upgraded one gets them there too.
        QVERIFY(referencia.isValid());
        // Points the program directory at the reference folder, so the data module opens the
        // reference database.
        EstablecerDirectorioPrograma(referencia.path());
        QVERIFY(QDir(referencia.path()).mkpath(QStringLiteral("Databases")));
        // The file name comes from the data module itself, so the reference sits exactly where vz
        // would look for it.
        const QString fichero = Tdmgeneral::FicheroBaseDatos(QDir(referencia.path()).filePath(QStringLiteral("Databases")));
        QVERIFY(testutil::crearBaseDatos(fichero));
        arrancarVz();
        // Clears the program directory again, so no later test can touch the reference database by
        // accident.
        EstablecerDirectorioPrograma(QString());
        esquema31 = esquema(fichero);
        // Checks the reference itself: it must contain the country table, the portfolio's index
        // and the demand column. Without them, a comparison against it could pass while proving
        // nothing.
        QVERIFY(esquema31.contains(QStringLiteral("fmpais")));
        QVERIFY(esquema31.contains(QStringLiteral("fminm")));
        QVERIFY(esquema31.value(QStringLiteral("fminm")).join(u' ').contains(QStringLiteral("IX_FMINM_LUGAR")));
        QVERIFY(esquema31.value(QStringLiteral("fmavs")).join(u' ').contains(QStringLiteral("tel_mail")));
    }

    void actualizaEspana()
    {
        Carpeta30 c;
        Filas inmuebles, consejos, provincias, pueblos, mensajes;
        QStringList columnasInmuebles;
        {
            // Each Base is closed at the end of its block, before the reader or the upgrade opens
            // the file.
            base30::Base b(c.database());
            // Loads Spain's 52 provinces and 8124 towns and 300 properties; the counts are checked
            // below.
            QVERIFY(b.crear() && b.cargarEspana() && b.anadirInmuebles(300) && b.anadirConsejos());
            // One message row and one deleted code. The union query below puts both in a single
            // list, padding FDDEL to FMMSG's six columns.
            QVERIFY(b.ejecutar(QStringLiteral("insert into FMMSG values (7, 1, '2006-05-01', 'ANA', 0, 'Llamar')")));
            QVERIFY(b.ejecutar(QStringLiteral("insert into FDDEL values (12)")));
        }
        {
            Lector l(c.database());
            // Snapshot of the 3.0 columns. Later, exactly these columns are selected, so any
            // columns the upgrade adds cannot affect the row comparison.
            columnasInmuebles = l.columnas(QStringLiteral("fminm"));
            QVERIFY(!columnasInmuebles.isEmpty());
            // The publicity columns must not exist yet, so the upgrade is the step that adds them.
            QVERIFY(columnasInmuebles.filter(QStringLiteral("PUB_")).isEmpty());
            inmuebles = l.filas(QStringLiteral("select * from fminm order by COD"));
            consejos = l.filas(QStringLiteral("select aviso, link, ISPRG from FMTIPS order by rowid"));
            // A constant 'ES' is selected in front of each row, so the 3.0 rows already look like
            // the 3.1 rows with their country and compare directly afterwards.
            provincias = l.filas(QStringLiteral("select 'ES', idProvincia, Provincia from provincias order by 2"));
            pueblos = l.filas(QStringLiteral("select 'ES', refProvincia, idpueblo, Pueblo from pueblos order by 2, 3"));
            mensajes = l.filas(QStringLiteral("select * from FMMSG union all select COD, 0, 0, 0, 0, 0 from FDDEL"));
        }
        QCOMPARE(inmuebles.size(), 300);
        QCOMPARE(provincias.size(), 52);
        QCOMPARE(pueblos.size(), 8124);

        {
            // The witness sits inside this block, so it is gone before the second run and that run
            // uses the normal clock.
            TestigoBarra testigo;
            QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
            // The window is closed when the upgrade returns.
            QVERIFY(!frBarra);
            QCOMPARE(testigo.textos(),
                     QStringList({"modifcando...", "Abierta Base de datos.", "ejecutando consulta...", "Tabla provincias",
                                  "ejecutando consulta...", "Tabla pueblos/municipios", "Ejecutando temporales", "Eliminando temporales", "ejecutando consulta...",
                                  "Insertando nuevos campos", "Cambiando tabla FMTIPS campo TITLE",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_CAB",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_PIE",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_BODY",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_TR_CAB",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_TR_PIE",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_TR_BODY",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_MAX_PAL",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_INC",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_IPRECIO",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_ISUP",
                                  "ejecutando consulta...", "Cambiando tabla FMINM campo PUB_IESCAP",
                                  "ejecutando consulta..."}));
            // The province step reached its maximum of 52, and the town step below reaches 8124.
            // Both bars therefore went the whole way under the right text.
            const TestigoBarra::Paso *p = testigo.paso(QStringLiteral("Tabla provincias"));
            QVERIFY(p);
            QCOMPARE(p->maximo, 52);
            QCOMPARE(p->posicion, 52);
            p = testigo.paso(QStringLiteral("Tabla pueblos/municipios"));
            QVERIFY(p);
            QCOMPARE(p->maximo, 8124);
            QCOMPARE(p->posicion, 8124);
        }
        QCOMPARE(c.dialogos->texts(), QStringList{"Actualización completada"});
        // One entry, and it is already the new value: "Update" was written before the completion
        // message appeared.
        QCOMPARE(c.dialogos->updateAlMostrar, QStringList{"30.35"});
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.35"));
        // Exactly one launch: vz from the program folder, with no arguments.
        QCOMPARE(c.launcher->started.size(), 1);
        QCOMPARE(c.launcher->started.first().program, QDir(c.path()).filePath(QStringLiteral("vz")));
        QVERIFY(c.launcher->started.first().args.isEmpty());

        // The upgrade leaves the portfolio's index and the demand columns to
        // vz, which it has just started.
        QCOMPARE(Lector(c.database()).filas(QStringLiteral("select count(*) from sqlite_master where name = 'IX_FMINM_LUGAR'")),
                 Filas{"qlonglong:0"});
        // The index's absence is checked before this line, so it is vz's start that creates the
        // index.
        arrancarVz();
        compararConEsquema31(c.database());
        {
            Lector l(c.database());
            // Every 3.0 column of every property comes through the upgrade unchanged, value and
            // type.
            QCOMPARE(l.filas(QStringLiteral("select %1 from fminm order by COD").arg(columnasInmuebles.join(u','))), inmuebles);
            // coalesce of all the new publicity columns is null only when each of them is null, so
            // a count of 0 means no property got a value in any of them.
            QCOMPARE(l.filas(QStringLiteral("select count(*) from fminm where coalesce(%1) is not null")
                                 .arg(base30::columnasPublicidad().join(u','))),
                     Filas{"qlonglong:0"});
            QCOMPARE(l.filas(QStringLiteral("select aviso, link, ISPRG from FMTIPS order by rowid")), consejos);
            // Every tip has the title "#1".
            QCOMPARE(l.filas(QStringLiteral("select distinct title from FMTIPS")), Filas{"QString:#1"});
            // The country table holds Spain alone.
            QCOMPARE(l.filas(QStringLiteral("select * from FMPAIS")), Filas{"QString:ES|QString:España"});
            QCOMPARE(l.filas(QStringLiteral("select pais, idProvincia, provincia from provincias order by 2")), provincias);
            QCOMPARE(l.filas(QStringLiteral("select pais, RefProvincia, idpueblo, pueblo from pueblos order by 2, 3")), pueblos);
            QCOMPARE(l.filas(QStringLiteral("select * from FMMSG union all select COD, 0, 0, 0, 0, 0 from FDDEL")), mensajes);
        }

        // Again on upgraded data: nothing to do, not one byte changes.
        const QByteArray tras = testutil::leer(c.database());
        // Still Completada, and vz is still started: the launch count goes from 1 to 2.
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
        QVERIFY(testutil::leer(c.database()) == tras);
        QCOMPARE(c.launcher->started.size(), 2);
    }

    // Killed before or during its transaction, the upgrade leaves the old
    // file as it was, and the next run does the whole upgrade.
    void matado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("recien conectado") << "Abierta Base de datos.";
        QTest::newRow("copiando pueblos") << "Tabla pueblos/municipios";
        QTest::newRow("anadiendo campos") << "Cambiando tabla FMINM campo PUB_BODY";
    }
    void matado()
    {
        QFETCH(QString, texto);
        Carpeta30 c;
        {
            base30::Base b(c.database());
            // 10 provinces with 300 towns each, which is 3000 towns, the count checked after the
            // rerun.
            QVERIFY(b.crear() && b.anadirLugares(10, 300) && b.anadirInmuebles(50) && b.anadirConsejos());
        }
        // Bytes of the 3.0 file before the child touches it.
        const QByteArray antes = testutil::leer(c.database());

        QProcess p;
        // Starts this same test program with "--hijo", the folder and the text. main sends those
        // four arguments to hijo.
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hijo"), c.path(), texto});
        QVERIFY(p.waitForFinished(60000));
        // A crash exit shows the child died from the signal rather than finishing.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);

        // A journal the killed run left unfinished is no part of the data.
        QCOMPARE(Lector(c.database()).tablas().size(), base30::esquema30().size());
        // Byte for byte as before, even after the reader opened it.
        QVERIFY(testutil::leer(c.database()) == antes);
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.10"));

        // The next run does the whole upgrade.
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
        // 3000 = 10 provinces × 300 towns, all now with country ES.
        QCOMPARE(Lector(c.database()).filas(QStringLiteral("select count(*) from pueblos where pais = 'ES'")),
                 Filas{"qlonglong:3000"});
    }

    // Half of it already in 3.1 form: what is there stays, other countries
    // included, and the rest is done.
    void actualizaLoQueFalta()
    {
        Carpeta30 c;
        {
            base30::Base b(c.database());
            // 3 provinces × 4 towns = 12 towns, checked below.
            QVERIFY(b.crear() && b.anadirLugares(3, 4) && b.anadirInmuebles(5));
            QVERIFY(b.ejecutar(QStringLiteral("drop table provincias")));
            // Provinces already in 3.1 form, keyed by country and id, holding one Spanish and one
            // French row.
            QVERIFY(b.ejecutar(QStringLiteral("CREATE TABLE provincias (\n  \"pais\" VARCHAR(5) NOT NULL,\n"
                                              "  \"idProvincia\" INTEGER NOT NULL,\n  \"provincia\" VARCHAR(50),\n"
                                              "  PRIMARY KEY (\"pais\", \"idProvincia\")\n)")));
            QVERIFY(b.ejecutar(QStringLiteral("insert into provincias values ('ES', 1, 'Araba/Álava'), ('FR', 1, 'Ain')")));
            // A country table that already exists, holding France only.
            QVERIFY(b.ejecutar(QStringLiteral("CREATE TABLE FMPAIS (\"cod\" VARCHAR(5) PRIMARY KEY, \"pais\" VARCHAR(50))")));
            QVERIFY(b.ejecutar(QStringLiteral("insert into FMPAIS values ('FR', 'Francia')")));
            QVERIFY(b.ejecutar(QStringLiteral("alter table FMTIPS add \"title\" VARCHAR(50)")));
            // One publicity column already added and filled, so the upgrade must add the others
            // and keep this value.
            QVERIFY(b.ejecutar(QStringLiteral("alter table fminm add \"PUB_CAB\" VARCHAR(80)")));
            QVERIFY(b.ejecutar(QStringLiteral("update fminm set PUB_CAB = 'Oportunidad' where COD = 2")));
            // Titles that are set, empty and null. Ordered by aviso, the expected titles below
            // show that both the empty one and the null one become "#1", while set titles stay.
            QVERIFY(b.insertarFilas(QStringLiteral("insert into FMTIPS (title, aviso) values (?, ?)"),
                                    {{"Bienvenida", "a"}, {"", "b"}, {"Copias", "c"}, {QVariant(), "d"}, {"Euríbor", "e"}}));
        }
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
        QCOMPARE(c.dialogos->texts(), QStringList{"Actualización completada"});
        arrancarVz();
        compararConEsquema31(c.database());
        Lector l(c.database());
        // Spain is added next to France.
        QCOMPARE(l.filas(QStringLiteral("select cod from FMPAIS order by cod")), Filas({"QString:ES", "QString:FR"}));
        // The provinces already in 3.1 form, the French one included, stay as they were.
        QCOMPARE(l.filas(QStringLiteral("select pais, idProvincia, provincia from provincias order by 1")),
                 Filas({"QString:ES|qlonglong:1|QString:Araba/Álava", "QString:FR|qlonglong:1|QString:Ain"}));
        QCOMPARE(l.filas(QStringLiteral("select count(*) from pueblos where pais = 'ES'")), Filas{"qlonglong:12"});
        QCOMPARE(l.filas(QStringLiteral("select title from FMTIPS order by aviso")),
                 Filas({"QString:Bienvenida", "QString:#1", "QString:Copias", "QString:#1", "QString:Euríbor"}));
        QCOMPARE(l.filas(QStringLiteral("select COD from fminm where PUB_CAB = 'Oportunidad'")), Filas{"qlonglong:2"});
    }

    // Towns the new key refuses (a key part missing, a key taken twice in a
    // table that never enforced it) are named, left out, and the rest goes on.
    void puebloRechazado()
    {
        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear());
            QVERIFY(b.ejecutar(QStringLiteral("drop table pueblos")));
            // Towns without a key, so the rows below can break the 3.1 key.
            QVERIFY(b.ejecutar(QStringLiteral("create table pueblos (refProvincia INTEGER, idpueblo INTEGER, Pueblo VARCHAR(50))")));
            // 2 provinces × 5000 towns = 10000 towns.
            QVERIFY(b.anadirLugares(2, 5000));
            // A null town id, a null province, a second town (2, 7) and one valid new town (2,
            // 5001).
            QVERIFY(b.ejecutar(QStringLiteral("insert into pueblos values (1, null, 'Villanula'), (null, 3, 'Sinprovincia'), "
                                              "(2, 7, 'Duplicado'), (2, 5001, 'Nuevo')")));
        }
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
        // Each refused town is named in its own message, in insert order, before the completion
        // message.
        QCOMPARE(c.dialogos->texts(), QStringList({"Villanula", "Sinprovincia", "Duplicado", "Actualización completada"}));
        Lector l(c.database());
        // 10000 + 1 = 10001: only the valid new town is added.
        QCOMPARE(l.filas(QStringLiteral("select count(*) from pueblos")), Filas{"qlonglong:10001"});
        QCOMPARE(l.filas(QStringLiteral("select pueblo from pueblos where RefProvincia = 2 and idpueblo in (7, 5001) order by 1")),
                 Filas({"QString:Nuevo", "QString:Pueblo 2-7"}));
        QCOMPARE(l.filas(QStringLiteral("select count(*) from pueblos where pueblo in ('Villanula', 'Sinprovincia', 'Duplicado')")),
                 Filas{"qlonglong:0"});
    }

    // Each failure before the commit: the file byte for byte as it was, the
    // reason said, "Update" as it was, vz not started, the window closed.
    void fallos_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("otro programa escribe")
            << "ocupada" << int(ResultadoMigracion::Fallida)
            << kEnUso + TextoBaseOcupada(QStringLiteral("No se puede iniciar la transacción"));
        QTest::newRow("falta FMTIPS") << "sin FMTIPS" << int(ResultadoMigracion::Fallida)
                                      << kEnUso + QStringLiteral("No existe la tabla FMTIPS");
        // Only the prefix is fixed here. The check that the message is longer than kEnUso still
        // requires some reason after it.
        QTest::newRow("provincia sin codigo") << "provincia nula" << int(ResultadoMigracion::Fallida) << kEnUso;
        QTest::newRow("sin base de datos") << "sin base" << int(ResultadoMigracion::SinConexion)
                                           << QStringLiteral("No se ha podido abrir la base de datos.\rNo existe la base de datos");
    }
    void fallos()
    {
        QFETCH(QString, caso);
        QFETCH(int, resultado);
        QFETCH(QString, mensaje);
        // Connecting takes no write lock of its own: against another writer
        // the one wait is the upgrade's transaction.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("not recovered")));

        Carpeta30 c;
        // In the "sin base" case no file is made, so the connection finds no database.
        if (caso != QLatin1String("sin base")) {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(10, 300) && b.anadirInmuebles(50) && b.anadirConsejos());
            if (caso == QLatin1String("sin FMTIPS"))
                QVERIFY(b.ejecutar(QStringLiteral("drop table FMTIPS")));
            if (caso == QLatin1String("provincia nula")) {
                QVERIFY(b.ejecutar(QStringLiteral("drop table provincias")));
                // idProvincia allows null, and one province is given no code.
                QVERIFY(b.ejecutar(QStringLiteral("create table provincias (idProvincia VARCHAR(5), Provincia VARCHAR(50))")));
                QVERIFY(b.ejecutar(QStringLiteral("insert into provincias values (1, 'Uno'), (null, 'Ninguna')")));
            }
        }
        // Never connected before: whatever the connection wrote would show.
        const testutil::Carpeta antes = testutil::contenido(c.databases());

        std::unique_ptr<base30::Base> otro;
        if (caso == QLatin1String("ocupada")) {
            otro = std::make_unique<base30::Base>(c.database());
            // begin immediate takes the write lock, and the pending update keeps it held until the
            // rollback below, so the upgrade cannot start its transaction.
            QVERIFY(otro->ejecutar(QStringLiteral("begin immediate")));
            QVERIFY(otro->ejecutar(QStringLiteral("update fminm set DIR = 'en uso' where COD = 1")));
        }
        QCOMPARE(int(EjecutarMigracion(false)), resultado);
        // Rolled back and closed before the comparison, so the file is back to its state before
        // the other writer too.
        if (otro)
            QVERIFY(otro->ejecutar(QStringLiteral("rollback")));
        otro.reset();

        QVERIFY(!frBarra);
        QCOMPARE(c.dialogos->texts().size(), 1);
        QVERIFY2(c.dialogos->texts().first().startsWith(mensaje), qPrintable(c.dialogos->texts().first()));
        QVERIFY(c.dialogos->texts().first().size() > kEnUso.size());
        QVERIFY(testutil::contenido(c.databases()) == antes);
        // Hidden entries are listed as well, so a leftover journal or lock file would show up as
        // an extra name.
        QCOMPARE(QDir(c.databases()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList(antes.keys()));
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.10"));
        QVERIFY(c.launcher->started.isEmpty());
    }

    // Settings it cannot read: said, naming the file, and neither the file
    // nor the database is touched.
    void ajustesIlegibles_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("motivo");
        const QString texto = QStringLiteral("[Preferencias]\r\nUpdate=30.10\r\nAskOut=S\r\n");
        const QString utf16 = QStringLiteral("está codificado en UTF-16, y solo se leen UTF-8 y Windows-1252");
        // UTF-16 little endian with its byte order mark. The text is ASCII, so each char is its
        // low byte followed by a zero byte.
        QByteArray le("\xFF\xFE");
        for (const QChar c : texto)
            le.append(char(c.unicode() & 0xff)).append('\0');
        // The same text in big endian order: the zero byte first, then the low byte.
        QByteArray be("\xFE\xFF");
        for (const QChar c : texto)
            be.append('\0').append(char(c.unicode() & 0xff));
        QTest::newRow("UTF-16") << le << utf16;
        QTest::newRow("UTF-16 big endian") << be << utf16;
        // Without the mark, the bytes read as 8-bit text with nulls in it, so the reason given
        // changes.
        QTest::newRow("UTF-16 sin marca") << le.mid(2) << QStringLiteral("contiene caracteres nulos, que no son texto");
        // The length is given as 31 because of the embedded '\0'. Counted: 16 for the section
        // line, 9 for "Update=30", 1 for the null, 3 for ".10" and 2 for the line end.
        QTest::newRow("nulo en Update") << QByteArray("[Preferencias]\r\nUpdate=30\0.10\r\n", 31)
                                        << QStringLiteral("contiene caracteres nulos, que no son texto");
    }
    void ajustesIlegibles()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, motivo);
        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(2, 3));
        }
        {
            // Overwrites the settings that Carpeta30 wrote with the unreadable bytes.
            QFile f(c.ini());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(ini), ini.size());
        }
        const testutil::Carpeta antes = testutil::contenido(c.databases());
        // SinAjustes, and the message names the settings file and the reason.
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::SinAjustes);
        QCOMPARE(c.dialogos->texts(),
                 QStringList{QStringLiteral("No se puede leer el fichero de configuración %1: %2.\rEl programa no puede "
                                            "continuar sin él; no se ha cambiado nada en el fichero.")
                                 .arg(c.ini(), motivo)});
        // The settings file is not rewritten: its bytes are the ones written above.
        QCOMPARE(testutil::leer(c.ini()), ini);
        QVERIFY(testutil::contenido(c.databases()) == antes);
        QVERIFY(!frBarra);
        QVERIFY(c.launcher->started.isEmpty());
    }

    // The upgrade is in the file, but without "Update" vz would only start
    // Migrasta again: nothing is called done and vz is not started.
    void updateNoSeEscribe()
    {
        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(2, 3));
        }
        // Read at the start, but the disk is full when "Update" is written.
        SimularDiscoLleno(0);
        // The guard turns the simulation off even when a check below returns from the test early,
        // so later tests write normally.
        const auto lleno = qScopeGuard([] { SimularDiscoLleno(-1); });
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Fallida);
        QCOMPARE(c.dialogos->texts().size(), 1);
        QVERIFY2(c.dialogos->texts().first().startsWith(QStringLiteral("Los datos se han actualizado, pero no se ha podido "
                                                                       "anotar la versión en ")),
                 qPrintable(c.dialogos->texts().first()));
        // Neither vz is started nor "Update" changed, even though the data itself was upgraded.
        QVERIFY(c.launcher->started.isEmpty());
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.10"));
    }

    void script_data()
    {
        QTest::addColumn<bool>("argumento");
        QTest::addColumn<QString>("contenido");   // null: no script file
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QStringList>("paises");

        // Four statements: the second fails and the last has no closing semicolon.
        const QString script = QStringLiteral(
            "insert into FMPAIS (cod, pais)\n  values ('FR', 'Francia');\n"
            "insert into nada values (1);\n"
            "insert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n"
            "insert into FMPAIS (cod, pais)\n  values ('IT', 'Italia')\n");
        // Without the argument the script does not run, yet it is still removed, as checked below.
        QTest::newRow("sin argumento") << false << script << QStringList{"Actualización completada"}
                                       << QStringList{"ES"};
        // The "%1" placeholder is replaced below with the script's path.
        QTest::newRow("sin fichero") << true << QString() << QStringList{"El fichero %1 no existe", "Actualización completada"}
                                     << QStringList{"ES"};
        // The failing statement is reported with the engine's reason and the rest goes on. Italy,
        // in the unterminated last statement, is expected to be absent, and no message names it.
        QTest::newRow("con fallo y cola") << true << script
                                          << QStringList{"insert into nada values (1)\rno such table: nada",
                                                         "Actualización completada"}
                                          << QStringList{"ES", "FR", "PT"};
        // The engine's reason is shown as it gave it, without the driver's
        // "No es posible obtener la fila" after it.
        QTest::newRow("insert rechazado") << true
                                          << QStringLiteral("insert into FMPAIS (cod, pais) values ('ES', 'Otra');\n"
                                                            "insert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n")
                                          << QStringList{"insert into FMPAIS (cod, pais) values ('ES', 'Otra')\r"
                                                         "UNIQUE constraint failed: FMPAIS.cod",
                                                         "Actualización completada"}
                                          << QStringList{"ES", "PT"};
        QTest::newRow("raise abort") << true
                                     << QStringLiteral("create trigger sin_francia before insert on FMPAIS\n"
                                                       "  when new.cod = 'FR'\nBEGIN\n"
                                                       "  select raise(abort, 'Francia no se admite');\nEND;\n"
                                                       "insert into FMPAIS (cod, pais) values ('FR', 'Francia');\n"
                                                       "insert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n")
                                     << QStringList{"insert into FMPAIS (cod, pais) values ('FR', 'Francia')\r"
                                                    "Francia no se admite",
                                                    "Actualización completada"}
                                     << QStringList{"ES", "PT"};
        // The ";" inside a trigger's body does not end it, and its END is
        // no transaction statement.
        QTest::newRow("con trigger") << true
                                     << QStringLiteral("create trigger portugal after insert on FMPAIS\n"
                                                       "  when new.cod = 'FR'\nBEGIN\n"
                                                       "  insert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n"
                                                       "END;\n"
                                                       "insert into FMPAIS (cod, pais) values ('FR', 'Francia');\n")
                                     << QStringList{"Actualización completada"} << QStringList{"ES", "FR", "PT"};
    }
    void script()
    {
        QFETCH(bool, argumento);
        QFETCH(QString, contenido);
        QFETCH(QStringList, mensajes);
        QFETCH(QStringList, paises);
        // Qt's texts in Spanish, as Migrasta shows them.
        QTranslator qt;
        // Loads Qt's Spanish texts, so driver messages appear as the program's users see them.
        QVERIFY(qt.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&qt);

        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(2, 3));
        }
        const QString fichero = QDir(c.path()).filePath(QStringLiteral("casmira31.sql"));
        // A null content means no script file is written at all.
        if (!contenido.isNull()) {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(contenido.toUtf8()) > 0);
        }
        QCOMPARE(EjecutarMigracion(argumento), ResultadoMigracion::Completada);
        mensajes.replaceInStrings(QStringLiteral("%1"), fichero);
        QCOMPARE(c.dialogos->texts(), mensajes);
        // In every case the script is gone after a completed run.
        QVERIFY(!QFile::exists(fichero));
        QStringList guardados;
        // Spain first, then rowid order, so the countries the script added appear in the order
        // they were inserted.
        for (const QString &f : Lector(c.database()).filas(QStringLiteral("select cod from FMPAIS order by cod = 'ES' desc, rowid")))
            guardados << f.section(u':', 1);
        QCOMPARE(guardados, paises);
        // Exactly one launch of vz, whatever the script did.
        QCOMPARE(c.launcher->started.size(), 1);
    }

    // A transaction statement of the script would end the upgrade's own
    // transaction: the script is refused before anything runs.
    void scriptConTransaccion_data()
    {
        QTest::addColumn<QString>("sentencia");
        QTest::addColumn<QString>("nombrada");   // as the message names it
        QTest::newRow("commit") << "COMMIT" << "COMMIT";
        QTest::newRow("begin") << "begin transaction" << "begin transaction";
        QTest::newRow("end") << "End" << "End";
        // The leading spaces are not part of the name in the message.
        QTest::newRow("rollback") << "  rollback" << "rollback";
        QTest::newRow("savepoint") << "savepoint antes" << "savepoint antes";
        QTest::newRow("release") << "release antes" << "release antes";
        // The statement is still found after a leading block comment, and the message names only
        // the statement.
        QTest::newRow("tras un comentario") << "/* fin */ commit" << "commit";
    }
    void scriptConTransaccion()
    {
        QFETCH(QString, sentencia);
        QFETCH(QString, nombrada);
        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(2, 3));
        }
        const QString fichero = QDir(c.path()).filePath(QStringLiteral("casmira31.sql"));
        // The apostrophe inside the comment must not be taken for the start of a string literal.
        // Otherwise the scan for transaction statements would go wrong.
        const QString script = QStringLiteral("-- Don't run twice\ninsert into FMPAIS (cod, pais) values ('FR', 'Francia');\n")
                               + sentencia + QStringLiteral(";\ninsert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n");
        {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(script.toUtf8()) > 0);
        }
        // Snapshot of the database folder before the refused run.
        const testutil::Carpeta antes = testutil::contenido(c.databases());

        QCOMPARE(EjecutarMigracion(true), ResultadoMigracion::Fallida);
        QCOMPARE(c.dialogos->texts().size(), 1);
        const QString mensaje = c.dialogos->texts().first();
        // The message names the script's path and the offending statement in double quotes.
        QVERIFY2(mensaje.contains(fichero) && mensaje.contains(QStringLiteral("\"%1\"").arg(nombrada)),
                 qPrintable(mensaje));
        QVERIFY(!frBarra);
        QVERIFY(testutil::contenido(c.databases()) == antes);
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.10"));
        // A refused script is kept, unlike one that ran.
        QVERIFY(QFile::exists(fichero));
        QVERIFY(c.launcher->started.isEmpty());
    }

    // A statement the engine answers by undoing the whole transaction: the
    // upgrade stops there and says so; nothing before it stays, nothing
    // after it runs on its own.
    void scriptQueDeshace_data()
    {
        QTest::addColumn<QString>("sentencia");
        // Both rows make the engine roll back the transaction from inside a statement: through the
        // conflict clause, or through raise in a trigger.
        QTest::newRow("or rollback") << "insert or rollback into FMPAIS (cod, pais) values ('FR', 'Otra')";
        QTest::newRow("raise en un trigger")
            << "create trigger parar before insert on FMPAIS begin select raise(rollback, 'parado'); end;\n"
               "insert into FMPAIS (cod, pais) values ('IT', 'Italia')";
    }
    void scriptQueDeshace()
    {
        QFETCH(QString, sentencia);
        Carpeta30 c;
        {
            base30::Base b(c.database());
            QVERIFY(b.crear() && b.anadirLugares(2, 3));
        }
        const QString fichero = QDir(c.path()).filePath(QStringLiteral("casmira31.sql"));
        const QString script = QStringLiteral("insert into FMPAIS (cod, pais) values ('FR', 'Francia');\n") + sentencia
                               + QStringLiteral(";\ninsert into FMPAIS (cod, pais) values ('PT', 'Portugal');\n");
        {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(script.toUtf8()) > 0);
        }

        QCOMPARE(EjecutarMigracion(true), ResultadoMigracion::Fallida);
        QCOMPARE(c.dialogos->texts().size(), 1);
        const QString mensaje = c.dialogos->texts().first();
        // The message names the script and says the upgrade was undone.
        QVERIFY2(mensaje.contains(fichero) && mensaje.contains(QStringLiteral("ha deshecho la actualización")),
                 qPrintable(mensaje));
        // Still the 3.0 data: no countries table, not even Portugal on its own.
        QCOMPARE(Lector(c.database()).filas(QStringLiteral("select name from sqlite_master where name = 'FMPAIS'")),
                 Filas());
        QCOMPARE(c.get(QStringLiteral("Preferencias"), QStringLiteral("Update")), QStringLiteral("30.10"));
        // The script stays for a later run, and vz is not started.
        QVERIFY(QFile::exists(fichero));
        QVERIFY(c.launcher->started.isEmpty());
    }

    // Spain is added where this run gives rows the country "ES" (or makes
    // the countries table); 3.1 data of another country keep it alone, so
    // vz's country (the first row) stays theirs.
    void espanaSoloSiSeAnade_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("paises");
        QTest::newRow("solo Francia en 3.1") << "francia" << QStringList{"QString:FR|QString:Francia"};
        QTest::newRow("provincias de 3.0") << "provincias 3.0"
                                           << QStringList{"QString:FR|QString:Francia", "QString:ES|QString:España"};
        QTest::newRow("sin tabla de paises") << "sin FMPAIS" << QStringList{"QString:ES|QString:España"};
    }
    void espanaSoloSiSeAnade()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, paises);
        Carpeta30 c;
        // With "Update" removed, the run has to work out from the data itself what is missing.
        KqIniFile(c.ini()).deleteKey(QStringLiteral("Preferencias"), QStringLiteral("Update"));
        // A database already in 3.1 form, which the rows below fill with French data only.
        QVERIFY(testutil::crearBaseDatos(c.database(), false));
        {
            base30::Base b(c.database());
            QVERIFY(b.ejecutar(QStringLiteral("insert into FMPAIS values ('FR', 'Francia')")));
            QVERIFY(b.ejecutar(QStringLiteral("insert into provincias values ('FR', 1, 'Ain'), ('FR', 75, 'Paris')")));
            QVERIFY(b.ejecutar(QStringLiteral("insert into pueblos values ('FR', 1, 4, 'Ambérieu-en-Bugey'), "
                                              "('FR', 75, 56, 'Paris')")));
            if (caso == QLatin1String("provincias 3.0")) {
                QVERIFY(b.ejecutar(QStringLiteral("drop table provincias")));
                // Provinces back in 3.0 form, which makes this run give rows the country "ES".
                QVERIFY(b.ejecutar(QStringLiteral("create table provincias (idProvincia INTEGER PRIMARY KEY, Provincia VARCHAR(50))")));
                QVERIFY(b.ejecutar(QStringLiteral("insert into provincias values (39, 'Cantabria')")));
            }
            if (caso == QLatin1String("sin FMPAIS"))
                QVERIFY(b.ejecutar(QStringLiteral("drop table FMPAIS")));
        }
        QCOMPARE(EjecutarMigracion(false), ResultadoMigracion::Completada);
        QCOMPARE(c.dialogos->texts(), QStringList{"Actualización completada"});
        Lector l(c.database());
        // France stays first in every case. Spain is added only when this run converted provinces
        // or created the table.
        QCOMPARE(l.filas(QStringLiteral("select cod, pais from FMPAIS order by rowid")), paises);
        // The French towns come through unchanged in every case.
        QCOMPARE(l.filas(QStringLiteral("select pais, RefProvincia, idpueblo, pueblo from pueblos order by 2")),
                 Filas({"QString:FR|qlonglong:1|qlonglong:4|QString:Ambérieu-en-Bugey",
                        "QString:FR|qlonglong:75|qlonglong:56|QString:Paris"}));
    }
};

int main(int argc, char **argv)
{
    // QApplication is used because the progress window is a widget, in the child process too.
    QApplication app(argc, argv);
    // Exactly four arguments with "--hijo" mean a child started by matado. Any other command line
    // runs the tests.
    if (argc == 4 && QByteArray(argv[1]) == "--hijo")
        return hijo(argv);
    TestMigrasta t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_migrasta.moc"
