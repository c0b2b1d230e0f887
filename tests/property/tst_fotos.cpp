// The picture store without any window: rows of FDIMG and files in the
// picture folders change together, also when a save is cut short.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "dmgen.h"
#include "kqdataset.h"
#include "testutil.h"
#include "udll.h"
#include "ufotos.h"
#include "upendientes.h"

namespace {

using testutil::Carpeta;
using testutil::contenido;

void escribir(const QString &fichero, const QByteArray &datos)
{
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(datos), datos.size());
}

} // namespace

class TstFotos : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    QString fuentes;

    QString images() const { return QDir(pf->databases()).filePath("images"); }
    QString imagesf() const { return QDir(pf->databases()).filePath("imagesf"); }
    QString fuente(const QString &n) const { return QDir(fuentes).filePath(n); }

    // Three pictures: two shown as chosen, one shown as a reduced copy of
    // its full-size source.
    QList<TFoto> tres() const
    {
        return {TFoto{fuente("a.jpg"), {}, fuente("a.jpg"), 1, "a"},
                TFoto{fuente("b.jpg"), {}, fuente("b.jpg"), 1, "b"},
                TFoto{fuente("reducida.jpg"), fuente("grande.jpg"), fuente("grande.jpg"), 1, "grande"}};
    }

    void guardar(int codigo, const QList<TFoto> &fotos)
    {
        TAlmacenFotos almacen;
        TTransaction t;
        almacen.Preparar(codigo, fotos);
        t.commit();
        almacen.Confirmar();
    }

    // Whatever a save may leave: no temporary copy, no pending record.
    void sinRestos()
    {
        for (const QString &c : {images(), imagesf()})
            QVERIFY2(QDir(c).entryList({".tmp-*"}, QDir::Files | QDir::Hidden).isEmpty(), qPrintable(c));
        QCOMPARE(SelectValue("select count(*) from KQPENDIENTES").toInt(), 0);
    }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(QDir().mkpath(images()));
        fuentes = pf->path() + "/fuentes";
        QVERIFY(QDir().mkpath(fuentes));
        escribir(fuente("a.jpg"), "AAAA");
        escribir(fuente("b.jpg"), "BBBB");
        escribir(fuente("reducida.jpg"), "rrrr");
        escribir(fuente("grande.jpg"), QByteArray(50000, 'G'));
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
    }
    void cleanup()
    {
        dm.reset();
        pf.reset();
    }

    void guardaYReordena()
    {
        guardar(7, tres());
        QCOMPARE(contenido(images()), Carpeta({{"img_7_0.jpg", "AAAA"}, {"img_7_1.jpg", "BBBB"}, {"img_7_2.jpg", "rrrr"}}));
        QCOMPARE(contenido(imagesf()), Carpeta({{"img_7_2.jpg", QByteArray(50000, 'G')}}));
        QCOMPARE(testutil::consultar("select ORDEN, PATHDESTINO, PATHORIGEN, DESCRIP from FDIMG where COD=7 order by ORDEN"),
                 QList<QVariantList>({{0, "img_7_0.jpg", fuente("a.jpg"), "a"},
                                      {1, "img_7_1.jpg", fuente("b.jpg"), "b"},
                                      {2, "img_7_2.jpg", fuente("grande.jpg"), "grande"}}));
        sinRestos();

        // Read back and the first removed: the others close up, the
        // full-size copy moves with its picture, nothing stale stays.
        TAlmacenFotos almacen;
        QList<TFoto> leidas = almacen.Leer(7);
        QCOMPARE(leidas.size(), 3);
        QCOMPARE(leidas[2].completa, QDir(imagesf()).filePath("img_7_2.jpg"));
        QCOMPARE(leidas[2].origen, fuente("grande.jpg"));
        leidas.removeFirst();
        guardar(7, leidas);
        QCOMPARE(contenido(images()), Carpeta({{"img_7_0.jpg", "BBBB"}, {"img_7_1.jpg", "rrrr"}}));
        QCOMPARE(contenido(imagesf()), Carpeta({{"img_7_1.jpg", QByteArray(50000, 'G')}}));
        QCOMPARE(testutil::consultar("select PATHORIGEN from FDIMG where COD=7 order by ORDEN"),
                 QList<QVariantList>({{fuente("b.jpg")}, {fuente("grande.jpg")}}));
        sinRestos();

        // Another property's files are never touched.
        escribir(QDir(images()).filePath("img_70_0.jpg"), "otro");
        guardar(7, {});
        QCOMPARE(contenido(images()), Carpeta({{"img_70_0.jpg", "otro"}}));
        QVERIFY(contenido(imagesf()).isEmpty());
        QVERIFY(testutil::consultar("select * from FDIMG").isEmpty());
    }

    // A save that fails before its commit leaves rows and files as they were.
    void descartarNoCambiaNada()
    {
        guardar(7, tres());
        const Carpeta antes = contenido(images()), antesF = contenido(imagesf());
        const auto filasAntes = testutil::consultar("select * from FDIMG");
        {
            TAlmacenFotos almacen;
            TTransaction t;
            almacen.Preparar(7, {tres()[1]});
            almacen.Descartar();
        }
        QCOMPARE(contenido(images()), antes);
        QCOMPARE(contenido(imagesf()), antesF);
        QCOMPARE(testutil::consultar("select * from FDIMG"), filasAntes);
        sinRestos();
    }

    // Killed after the commit, before any file was put in place: the next
    // start finishes the save. Killed before the commit: the next start
    // clears its copies and the data stay as they were.
    void cortesYRecuperacion_data()
    {
        QTest::addColumn<bool>("confirmado");
        QTest::newRow("after the commit") << true;
        QTest::newRow("before the commit") << false;
    }
    void cortesYRecuperacion()
    {
        QFETCH(bool, confirmado);
        guardar(7, tres());
        const Carpeta antes = contenido(images());
        auto almacen = std::make_unique<TAlmacenFotos>();
        {
            TTransaction t;
            QList<TFoto> otras = almacen->Leer(7);
            std::swap(otras[0], otras[1]);
            otras.removeLast();
            almacen->Preparar(7, otras);
            if (confirmado)
                t.commit();
        }
        // What a kill leaves: the copies, and (after the commit) the records.
        QVERIFY(!QDir(images()).entryList({".tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
        almacen.release();

        TFicherosPendientes::Recuperar();
        if (confirmado) {
            QCOMPARE(contenido(images()), Carpeta({{"img_7_0.jpg", "BBBB"}, {"img_7_1.jpg", "AAAA"}}));
            QVERIFY(contenido(imagesf()).isEmpty());
            QCOMPARE(testutil::consultar("select PATHDESTINO, DESCRIP from FDIMG where COD=7 order by ORDEN"),
                     QList<QVariantList>({{"img_7_0.jpg", "b"}, {"img_7_1.jpg", "a"}}));
        } else {
            QCOMPARE(contenido(images()), antes);
            QCOMPARE(testutil::consultar("select count(*) from FDIMG where COD=7"), QList<QVariantList>({{3}}));
        }
        sinRestos();
    }

    // A removal recorded long ago removes only the very file it meant: a
    // picture saved since under the same name stays.
    void borradoAntiguoNoQuitaUnFicheroNuevo()
    {
        const QString viejo = QDir(images()).filePath("img_9_3.jpg");
        escribir(viejo, "vieja");
        const QString identidad = IdentidadFichero(viejo);
        ExecSQL("create table if not exists KQPENDIENTES (ID INTEGER PRIMARY KEY, LOTE TEXT NOT NULL, ORIGEN TEXT, "
                "DESTINO TEXT NOT NULL, IDENTIDAD TEXT)");
        ExecSQL("insert into KQPENDIENTES (LOTE, ORIGEN, DESTINO, IDENTIDAD) values ('x', null, 'images/img_9_3.jpg', ?)",
                {identidad});
        QVERIFY(QFile::remove(viejo));
        escribir(viejo + ".nuevo", "nueva");
        QVERIFY(QFile::rename(viejo + ".nuevo", viejo));
        TFicherosPendientes::Recuperar();
        QCOMPARE(contenido(images()).value("img_9_3.jpg"), QByteArray("nueva"));
        sinRestos();
    }

    // Records of a damaged database never rename or remove anything
    // outside the picture folders.
    void registrosDanadosNoTocanNada_data()
    {
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("destino");
        QTest::newRow("parent of the folder") << QString() << "../main.ini";
        QTest::newRow("climbing out") << QString() << "images/../../main.ini";
        QTest::newRow("absolute") << QString() << "/etc/hostname";
        QTest::newRow("the database") << QString() << "beta.sqlite";
        QTest::newRow("rename over the settings") << "images/.tmp-abc" << "../main.ini";
    }
    void registrosDanadosNoTocanNada()
    {
        QFETCH(QString, origen);
        QFETCH(QString, destino);
        escribir(QDir(images()).filePath(".tmp-abc"), "x");
        const QByteArray ini = contenido(pf->path()).value("main.ini");
        ExecSQL("create table if not exists KQPENDIENTES (ID INTEGER PRIMARY KEY, LOTE TEXT NOT NULL, ORIGEN TEXT, "
                "DESTINO TEXT NOT NULL, IDENTIDAD TEXT)");
        const QString identidad = IdentidadFichero(QDir(pf->databases()).filePath(destino));
        ExecSQL("insert into KQPENDIENTES (LOTE, ORIGEN, DESTINO, IDENTIDAD) values ('x', ?, ?, ?)",
                {origen.isEmpty() ? QVariant() : QVariant(origen), destino, identidad});
        TFicherosPendientes::Recuperar();
        QCOMPARE(contenido(pf->path()).value("main.ini"), ini);
        QVERIFY(QFile::exists(pf->database()));
        QVERIFY(QFile::exists("/etc/hostname"));
        sinRestos();
    }

    // Connecting is a start: copies of a killed save and a cut-short backup
    // go, unless a backup is being made right now.
    void conectarRecupera()
    {
        dm.reset();
        escribir(QDir(images()).filePath(".tmp-zzz"), "resto");
        const QString parcial = pf->path() + "/Backup/20260101-101010.parcial";
        QVERIFY(QDir().mkpath(parcial + "/images"));
        {
            QLockFile enCurso(pf->path() + "/Backup/.copia-en-curso.lock");
            QVERIFY(enCurso.tryLock(0));
            Tdmgeneral otro;
            QVERIFY(!otro.FalloConexion());
            QVERIFY(QDir(parcial).exists());
        }
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
        QVERIFY(!QDir(parcial).exists());
        sinRestos();
    }
};

QTEST_GUILESS_MAIN(TstFotos)
#include "tst_fotos.moc"
