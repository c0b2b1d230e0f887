// The tip of the day and the donation dialog over a real database file:
// what they show, what the tip dialog writes to main.ini when it closes,
// and that no text from the table or a language file is read as markup or
// as a format.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "dmgen.h"
#include "frdona.h"
#include "frtps.h"
#include "kqlb.h"
#include "navegador.h"
#include "testutil.h"
#include "uexe.h"

namespace {

void sql(const QString &texto, const QVariantList &valores = {})
{
    QSqlQuery q(QSqlDatabase::database("beta"));
    q.prepare(texto);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

void consejo(const QString &title, const QString &aviso, const QString &link, int isprg)
{
    sql("insert into FMTIPS (title, aviso, link, ISPRG) values (?,?,?,?)", {title, aviso, link, isprg});
}

// Pixels of the tip box drawn in (nearly) pure red.
int pixelesRojos(QTextEdit *memo)
{
    const QImage img = memo->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

} // namespace

class TstTips : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
    }
    void cleanup()
    {
        dm.reset();
        pf.reset();
    }

    void consejoMostrado_data();
    void consejoMostrado();
    void tablaVacia();
    void siguiente();
    void inicioTips_data();
    void inicioTips();
    void tablaIlegible();
    void donacion_data();
    void donacion();
    void donacionTraducida();
    void enlacesDonacion();
};

// The heading, the tip as plain text and its colour.
void TstTips::consejoMostrado_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<int>("isprg");
    QTest::addColumn<QString>("cabecera");
    QTest::addColumn<bool>("rojo");
    QTest::newRow("#1") << "#1" << "Pulse F5." << 0 << "¿Sabias que...?" << false;
    QTest::newRow("#2 in red") << "#2" << "Haga copias." << 1 << "Frase del dia" << true;
    QTest::newRow("other title, ISPRG 2") << "Aviso" << "Texto." << 2 << "Aviso" << false;
    QTest::newRow("case counts") << "#2 " << "Texto." << 0 << "#2 " << false;
    QTest::newRow("empty title") << "" << "Texto." << 1 << "" << true;
    QTest::newRow("markup stays text") << "<b>Ojo</b>" << "<i>uno</i> & <a href='x'>dos</a>%1%s" << 0
                                       << "<b>Ojo</b>" << false;
}

void TstTips::consejoMostrado()
{
    QFETCH(QString, title);
    QFETCH(QString, aviso);
    QFETCH(int, isprg);
    QFETCH(QString, cabecera);
    QFETCH(bool, rojo);
    consejo(title, aviso, "Menú Ayuda", isprg);
    TfrTips f;
    f.show();
    QCOMPARE(f.lbnfrases->text(), QString("1 frases"));
    QCOMPARE(f.lbTitulo->text(), cabecera);
    QCOMPARE(f.lbTitulo->textFormat(), Qt::PlainText);
    QCOMPARE(f.memo->toPlainText(), aviso + "\n\nMenú Ayuda");
    QCOMPARE(f.memo->palette().color(QPalette::Text), rojo ? QColor(Qt::red) : QColor(Qt::black));
    QCOMPARE(pixelesRojos(f.memo) > 0, rojo);
    QVERIFY(pf->dialogs->shown.isEmpty());
}

// No tips: "0 frases", nothing else, and "Siguiente..." still works.
void TstTips::tablaVacia()
{
    TfrTips f;
    f.show();
    QTest::mouseClick(f.TBXButton2, Qt::LeftButton);
    QCOMPARE(f.lbnfrases->text(), QString("0 frases"));
    QCOMPARE(f.lbTitulo->text(), QString());
    QCOMPARE(f.memo->toPlainText(), QString());
    QVERIFY(pf->dialogs->shown.isEmpty());
    QVERIFY(f.isVisible());
}

// Each "Siguiente..." draws again: one tip always comes back, and of three
// every one comes up sooner or later, not only the first.
void TstTips::siguiente()
{
    consejo("#1", "uno", "", 0);
    {
        TfrTips f;
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(f.TBXButton2, Qt::LeftButton);
            QCOMPARE(f.memo->toPlainText(), QString("uno\n\n"));
        }
    }
    consejo("#2", "dos", "", 1);
    consejo("Tres", "tres", "", 0);
    TfrTips f;
    QCOMPARE(f.lbnfrases->text(), QString("3 frases"));
    QSet<QString> vistos;
    for (int i = 0; i < 200 && vistos.size() < 3; ++i) {
        QTest::mouseClick(f.TBXButton2, Qt::LeftButton);
        vistos << f.lbTitulo->text() + '|' + f.memo->toPlainText();
    }
    QCOMPARE(vistos, QSet<QString>({"¿Sabias que...?|uno\n\n", "Frase del dia|dos\n\n", "Tres|tres\n\n"}));
}

// The box starts from "InicioTips" (only "S" ticks it); every close, by any
// way, writes the box back.
void TstTips::inicioTips_data()
{
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<bool>("marcada");
    QTest::addColumn<bool>("pulsar");
    QTest::addColumn<QString>("cierre");
    QTest::addColumn<QByteArray>("escrito");
    QTest::newRow("unticked, Salir") << "S" << true << true << "Salir" << QByteArray("InicioTips=N");
    QTest::newRow("untouched, Salir") << "S" << true << false << "Salir" << QByteArray("InicioTips=S");
    QTest::newRow("ticked, Escape") << "N" << false << true << "Escape" << QByteArray("InicioTips=S");
    QTest::newRow("absent, window closed") << "" << false << false << "close" << QByteArray("InicioTips=N");
    QTest::newRow("lower-case s") << "s" << false << false << "Salir" << QByteArray("InicioTips=N");
}

void TstTips::inicioTips()
{
    QFETCH(QString, inicial);
    QFETCH(bool, marcada);
    QFETCH(bool, pulsar);
    QFETCH(QString, cierre);
    QFETCH(QByteArray, escrito);
    consejo("#1", "uno", "", 0);
    if (!inicial.isEmpty())
        pf->set("Preferencias", "InicioTips", inicial);

    QString visto;
    QTimer::singleShot(0, this, [&] {
        auto *f = qobject_cast<TfrTips *>(QApplication::activeModalWidget());
        if (!f)
            return;
        visto = f->memo->toPlainText();
        QCOMPARE(f->InicioTips->isChecked(), marcada);
        if (pulsar)
            QTest::mouseClick(f->InicioTips, Qt::LeftButton);
        if (cierre == "Salir")
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        else if (cierre == "Escape")
            QTest::keyClick(f, Qt::Key_Escape);
        else
            f->close();
    });
    MostrarTips();
    QCOMPARE(visto, QString("uno\n\n"));
    QVERIFY(testutil::leer(pf->ini()).contains(escrito + "\r\n"));
    QVERIFY(pf->dialogs->shown.isEmpty());
}

// A tips table that cannot be read is said; no dialog shows and nothing is written.
void TstTips::tablaIlegible()
{
    sql("drop table FMTIPS");
    pf->set("Preferencias", "InicioTips", "S");
    const QByteArray antes = testutil::leer(pf->ini());
    bool mostrado = false;
    QTimer::singleShot(0, this, [&] {
        if (auto *f = qobject_cast<TfrTips *>(QApplication::activeModalWidget())) {
            mostrado = true;
            f->close();
        }
    });
    MostrarTips();
    QTest::qWait(20);
    QVERIFY(!mostrado);
    QCOMPARE(pf->dialogs->texts().size(), 1);
    QVERIFY(pf->dialogs->texts().first().contains("FMTIPS"));
    QCOMPARE(testutil::leer(pf->ini()), antes);
}

// The start count goes in as it is, whatever it holds; the properties are counted.
void TstTips::donacion_data()
{
    QTest::addColumn<QString>("backupDesde");
    QTest::addColumn<int>("inmuebles");
    QTest::addColumn<QString>("ejecutado");
    QTest::addColumn<QString>("numreg");
    QTest::newRow("one property") << "12" << 1 << "Casmira ejecutado 12 veces" << "1 inmueble/s en la base de datos.";
    QTest::newRow("no count") << "" << 0 << "Casmira ejecutado  veces" << "0 inmueble/s en la base de datos.";
    QTest::newRow("format signs in the count") << "%s%d%n%1" << 3 << "Casmira ejecutado %s%d%n%1 veces"
                                               << "3 inmueble/s en la base de datos.";
}

void TstTips::donacion()
{
    QFETCH(QString, backupDesde);
    QFETCH(int, inmuebles);
    QFETCH(QString, ejecutado);
    QFETCH(QString, numreg);
    if (!backupDesde.isEmpty())
        pf->set("Preferencias", "BackupDesde", backupDesde);
    for (int i = 1; i <= inmuebles; ++i)
        sql("insert into fminm (COD) values (?)", {i});
    TfrDonacion f;
    QCOMPARE(f.Label4->text(), ejecutado);
    QCOMPARE(f.labelnumreg->text(), numreg);
}

// A language file may put any text in the label: only its first "%s" takes
// the count, nothing else in it is read as a format.
void TstTips::donacionTraducida()
{
    QVERIFY(QDir(pf->path()).mkpath("idiomas"));
    QFile lng(pf->path() + "/idiomas/prueba.lng");
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("169=%n %d veces: %s y %s\r\n168=%d registros %n\r\n");
    lng.close();
    pf->set("Preferencias", "Idioma", "prueba.lng");
    pf->set("Preferencias", "BackupDesde", "7");
    TfrDonacion f;
    QCOMPARE(f.Label4->text(), QString("%n %d veces: 7 y %s"));
    QCOMPARE(f.labelnumreg->text(), QString("0 inmueble/s en la base de datos."));
}

// "Ya lo he donado." thanks and closes, the other link only closes, and the
// web link goes to the product site's donation page.
void TstTips::enlacesDonacion()
{
    pf->set("Web", "Sitio", "127.0.0.1:8080");
    testutil::Navegador navegador;
    for (const bool donado : {true, false}) {
        bool visto = false;
        bool abierto = true;
        QTimer::singleShot(0, this, [&] {
            auto *f = qobject_cast<TfrDonacion *>(QApplication::activeModalWidget());
            if (!f)
                return;
            visto = true;
            QCOMPARE(f->wwwDonacion->link(), QString("http://127.0.0.1:8080/donacion.html"));
            if (donado) {
                f->wwwDonacion->Click();
                f->kqLinkLabel2->Click();
            } else {
                f->kqLinkLabel1->Click();
            }
            abierto = f->isVisible();
            if (abierto)
                f->reject();
        });
        MostrarDonacion();
        QVERIFY(visto);
        QVERIFY(!abierto);
    }
    QTRY_COMPARE(navegador.abiertas(), QList<QUrl>({QUrl("http://127.0.0.1:8080/donacion.html")}));
    QCOMPARE(pf->dialogs->texts(), QStringList({"¡¡¡El equipo de casmira agradece su colaboración!!!"}));
}

QTEST_MAIN(TstTips)
#include "tst_tips.moc"
