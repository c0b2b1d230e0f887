// Province and town pickers over a real database: linking, keys, order and
// the filtering pickers of the portfolio.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "RxKqLookupEdit.h"
#include "dmgen.h"
#include "kqdataset.h"
#include "testutil.h"

namespace {

void sql(const QString &stmt)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
    QVERIFY2(q.exec(stmt), qPrintable(q.lastError().text() + QStringLiteral(" / ") + stmt));
}

QStringList elementos(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// A form with a province picker linked to its town picker, and a button
// to move the focus to.
template <class TProv, class TPob>
struct Formulario {
    QWidget w;
    TProv *prov = new TProv(&w);
    TPob *pob = new TPob(&w);
    QLineEdit *otro = new QLineEdit(&w);
    Formulario()
    {
        prov->setObjectName(QStringLiteral("COD_PROV"));
        pob->setObjectName(QStringLiteral("COD_POB"));
        auto *lay = new QVBoxLayout(&w);
        lay->addWidget(prov);
        lay->addWidget(pob);
        lay->addWidget(otro);
        prov->SetComboEnlace(pob);
    }
    // Cantabria and Santander, the form shown and active as a user finds it.
    bool mostrarEnSantander()
    {
        prov->SetValor(QStringLiteral("39"));
        pob->SetValor(QStringLiteral("54611"));
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
};

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        carpeta = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(carpeta->ok);
        dm = std::make_unique<Tdmgeneral>();
        QVERIFY(!dm->FalloConexion());
        // A second country whose codes collide with Spain's.
        sql(QStringLiteral("insert into FMPAIS values ('PT','Portugal')"));
        sql(QStringLiteral("insert into provincias values ('PT',1,'Lisboa')"));
        sql(QStringLiteral("insert into pueblos values ('PT',1,1,'Amadora')"));
    }
    void cleanup()
    {
        dm.reset();
        carpeta.reset();
    }

    void provinciaGuiaPueblos()
    {
        Formulario<TRxKqLookupEdit_Provincias, TRxKqLookupEdit_Pueblos> f;
        QCOMPARE(f.prov->GetValor(), QString());   // never opened

        f.prov->SetValor(QStringLiteral("39"));
        QCOMPARE(f.prov->currentText(), QStringLiteral("Cantabria"));
        QCOMPARE(elementos(f.prov), (QStringList{QStringLiteral("Araba/Álava"), QStringLiteral("Cantabria")}));
        QCOMPARE(f.pob->currentText(), QString());   // closed town query stays empty

        // Town 1 exists in both provinces: the list holds Cantabria's only.
        f.pob->SetValor(QStringLiteral("1"));
        QCOMPARE(f.pob->currentText(), QStringLiteral("Alfoz de Lloredo"));
        QCOMPARE(elementos(f.pob), (QStringList{QStringLiteral("Alfoz de Lloredo"), QStringLiteral("Santander")}));

        // The same province again does not re-query the towns.
        f.pob->SetValor(QStringLiteral("54611"));
        f.prov->SetValor(QStringLiteral("39"));
        QCOMPARE(f.pob->currentText(), QStringLiteral("Santander"));

        // Another province: its towns, the first one shown.
        f.prov->SetValor(QStringLiteral("1"));
        QCOMPARE(elementos(f.pob), QStringList{QStringLiteral("Alegría-Dulantzi")});
        QCOMPARE(f.pob->currentText(), QStringLiteral("Alegría-Dulantzi"));
        QCOMPARE(f.pob->GetValor(), QStringLiteral("1"));

        f.w.show();
        f.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w));

        // Choosing in the drop-down list.
        f.prov->showPopup();
        QAbstractItemView *lista = f.prov->view();
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(f.prov->currentText(), QStringLiteral("Cantabria"));
        QCOMPARE(f.prov->GetValor(), QStringLiteral("39"));
        QCOMPARE(elementos(f.pob), (QStringList{QStringLiteral("Alfoz de Lloredo"), QStringLiteral("Santander")}));
        QCOMPARE(f.pob->GetValor(), QStringLiteral("1"));

        // Typing completes the name after the letters typed; leaving the
        // picker shows the name and re-queries the towns.
        f.prov->setFocus();
        QTRY_VERIFY(f.prov->hasFocus());
        f.prov->lineEdit()->selectAll();
        QTest::keyClicks(f.prov->lineEdit(), QStringLiteral("ar"));
        QCOMPARE(f.prov->currentText(), QStringLiteral("araba/Álava"));
        QCOMPARE(f.prov->GetValor(), QStringLiteral("1"));
        QCOMPARE(elementos(f.pob).size(), 2);   // not yet: still in the picker
        f.otro->setFocus();
        QTRY_VERIFY(f.otro->hasFocus());
        QCOMPARE(elementos(f.pob), QStringList{QStringLiteral("Alegría-Dulantzi")});

        // Leaving again without a change keeps the chosen town.
        f.pob->SetValor(QStringLiteral("1"));
        f.prov->setFocus();
        QTRY_VERIFY(f.prov->hasFocus());
        f.otro->setFocus();
        QTRY_VERIFY(f.otro->hasFocus());
        QCOMPARE(f.pob->GetValor(), QStringLiteral("1"));
        QCOMPARE(carpeta->dialogs->shown.size(), 0);
    }

    void valores_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("valor");
        QTest::newRow("conocida") << "1" << "Araba/Álava" << "1";
        QTest::newRow("otra") << "39" << "Cantabria" << "39";
        QTest::newRow("vacia") << "" << "" << "";
        // A key that no row has is no place: shown empty, and not given back.
        QTest::newRow("desconocida") << "999" << "" << "";
        QTest::newRow("parte de otra") << "3" << "" << "";
    }
    void valores()
    {
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        QFETCH(QString, valor);
        Formulario<TRxKqLookupEdit_Provincias, TRxKqLookupEdit_Pueblos> f;
        f.pob->SetValor(QStringLiteral("54611"));
        f.prov->SetValor(QStringLiteral("39"));
        f.prov->SetValor(clave);
        QCOMPARE(f.prov->currentText(), texto);
        QCOMPARE(f.prov->GetValor(), valor);
        if (clave != QLatin1String("39")) {
            // The towns follow the province that was set, none for an unknown one.
            QCOMPARE(f.pob->RecordCount(), clave == QLatin1String("1") ? 1 : 0);
        }
    }

    // A name typed without its accents or in other capitals finds its place;
    // a text that names no place never stands for another one: leaving the
    // box keeps it as typed, marked, the picker keeps the place it held, and
    // the towns stay that place's.
    void nombreEscrito_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("texto");   // shown once the box is left
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("pueblo");  // the town shown then
        QTest::newRow("sin acento") << "malaga" << QString::fromUtf8("Málaga") << "29" << QString::fromUtf8("Alameda");
        QTest::newRow("mayusculas") << "MALAGA" << QString::fromUtf8("Málaga") << "29" << "Alameda";
        QTest::newRow("comienzo") << "Mal" << QString::fromUtf8("Málaga") << "29" << "Alameda";
        QTest::newRow("otra con tilde") << "araba/alava" << QString::fromUtf8("Araba/Álava") << "1"
                                        << QString::fromUtf8("Alegría-Dulantzi");
        QTest::newRow("ninguna") << "Zzz" << "Zzz" << "39" << "Santander";
        QTest::newRow("nombre de otra lista") << QString::fromUtf8("La Coruña") << QString::fromUtf8("La Coruña") << "39"
                                              << "Santander";
        QTest::newRow("vaciada") << "" << "" << "39" << "Santander";
    }
    void nombreEscrito()
    {
        QFETCH(QString, tecleado);
        sql(QStringLiteral("insert into provincias values ('ES',28,'Madrid'),('ES',29,'Málaga'),('ES',15,'A Coruña'),"
                           "('ES',26,'La Rioja'),('ES',49,'Zamora')"));
        sql(QStringLiteral("insert into pueblos values ('ES',28,78,'Madarcos'),('ES',29,67,'Málaga'),"
                           "('ES',29,1,'Alameda'),('ES',26,1,'Ábalos'),('ES',49,1,'Abezames')"));
        Formulario<TRxKqLookupEdit_Provincias, TRxKqLookupEdit_Pueblos> f;
        QVERIFY(f.mostrarEnSantander());
        f.prov->setFocus();
        QTRY_VERIFY(f.prov->hasFocus());
        f.prov->lineEdit()->selectAll();
        if (tecleado.isEmpty())
            QTest::keyClick(f.prov->lineEdit(), Qt::Key_Delete);
        for (const QChar c : tecleado)
            QTest::sendKeyEvent(QTest::Click, f.prov->lineEdit(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        f.otro->setFocus();
        QTRY_VERIFY(f.otro->hasFocus());
        QTEST(f.prov->currentText(), "texto");
        QTEST(f.prov->GetValor(), "valor");
        QTEST(f.pob->currentText(), "pueblo");
        QCOMPARE(f.prov->Marcado(), f.prov->TextoSinLugar());
        QCOMPARE(f.prov->Marcado(), f.prov->GetValor() == QStringLiteral("39"));
        QCOMPARE(carpeta->dialogs->shown.size(), 0);
    }

    // Typing keeps the letters typed and completes after them; a name is
    // found as people write it, with its article before or after it.
    void completarConLoTecleado_data()
    {
        QTest::addColumn<QString>("nombre");   // province 15 as the list names it
        QTest::addColumn<QString>("tecleado");
        QTest::newRow("sin tilde") << QString::fromUtf8("A Coruña") << "coruna";
        QTest::newRow("con su artículo") << QString::fromUtf8("A Coruña") << "a coruna";
        QTest::newRow("con tilde") << QString::fromUtf8("A Coruña") << QString::fromUtf8("Coruña");
        QTest::newRow("artículo detrás, sin tilde") << QString::fromUtf8("Coruña, A") << "coruna";
        QTest::newRow("artículo detrás, delante") << QString::fromUtf8("Coruña, A") << "a coruna";
        QTest::newRow("mayúsculas") << QString::fromUtf8("Coruña, A") << QString::fromUtf8("CORUÑA");
        QTest::newRow("plural") << "Palmas, Las" << "las palmas";
        QTest::newRow("apóstrofo") << "Hospitalet de Llobregat, L'" << "l'hospitalet de llobregat";
    }
    void completarConLoTecleado()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, tecleado);
        sql(QStringLiteral("insert into provincias values ('ES',10,'Cáceres'),('ES',14,'Córdoba'),"
                           "('ES',35,'Cuenca'),('ES',26,'La Rioja'),('ES',24,'León')"));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("beta")));
        QVERIFY(q.prepare(QStringLiteral("insert into provincias values ('ES',15,?)")));
        q.addBindValue(nombre);
        QVERIFY(q.exec());
        sql(QStringLiteral("insert into pueblos values ('ES',15,36,'Ferrol')"));
        Formulario<TRxKqLookupEdit_Provincias, TRxKqLookupEdit_Pueblos> f;
        QVERIFY(f.mostrarEnSantander());
        QTest::mouseClick(f.prov->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(f.prov->hasFocus());
        QTest::keyClick(f.prov->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QString escrito;
        for (const QChar c : tecleado) {
            QTest::sendKeyEvent(QTest::Click, f.prov->lineEdit(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            escrito += c;
            const QString visto = f.prov->lineEdit()->text();
            QVERIFY2(visto.startsWith(escrito), qPrintable(visto + QStringLiteral(" after ") + escrito));
        }
        QTest::keyClick(f.prov->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(f.pob->hasFocus());
        QCOMPARE(f.prov->currentText(), nombre);
        QCOMPARE(f.prov->GetValor(), QStringLiteral("15"));
        QVERIFY(!f.prov->Marcado());
        QCOMPARE(elementos(f.pob), QStringList{QStringLiteral("Ferrol")});
    }

    void textoLocalizaFila()
    {
        TRxKqLookupEdit_Provincias prov;
        prov.SetValor(QStringLiteral("39"));
        // Clearing the text by hand leaves the located row.
        prov.clearEditText();
        QCOMPARE(prov.GetValor(), QStringLiteral("39"));
        // Setting the text of another row (copying a picker's text) locates it.
        prov.setEditText(QStringLiteral("Araba/Álava"));
        QCOMPARE(prov.GetValor(), QStringLiteral("1"));
        prov.setEditText(QStringLiteral("ninguna"));
        QCOMPARE(prov.GetValor(), QStringLiteral("1"));
    }

    void ordenEspanol()
    {
        sql(QStringLiteral("insert into provincias values ('ES',6,'Badajoz')"));
        sql(QStringLiteral("insert into provincias values ('ES',5,'Ávila')"));
        sql(QStringLiteral("insert into provincias values ('ES',2,'albacete')"));
        sql(QStringLiteral("insert into pueblos values ('ES',39,2,'Ñoño')"));
        sql(QStringLiteral("insert into pueblos values ('ES',39,3,'Noja')"));
        sql(QStringLiteral("insert into pueblos values ('ES',39,4,'Ojedo')"));
        TRxKqLookupEdit_Provincias prov;
        prov.SetValor(QString());
        QCOMPARE(elementos(&prov), (QStringList{QStringLiteral("albacete"), QStringLiteral("Araba/Álava"),
                                               QStringLiteral("Ávila"), QStringLiteral("Badajoz"),
                                               QStringLiteral("Cantabria")}));
        TRxKqLookupEdit_Pueblos pob;
        TRxKqLookupEdit_Provincias origen;
        origen.SetValor(QStringLiteral("39"));
        pob.CambioEnlace(&origen);
        pob.SetValor(QStringLiteral("2"));
        QCOMPARE(elementos(&pob), (QStringList{QStringLiteral("Alfoz de Lloredo"), QStringLiteral("Noja"),
                                              QStringLiteral("Ñoño"), QStringLiteral("Ojedo"),
                                              QStringLiteral("Santander")}));
        QCOMPARE(pob.currentText(), QStringLiteral("Ñoño"));
    }

    void filtros()
    {
        Formulario<TRxKqLookupEdit_FiltroProvincias, TRxKqLookupEdit_FiltroPueblos> f;
        f.prov->SetValor(QStringLiteral("39"));
        QCOMPARE(f.prov->RecordCount(), 0);   // no properties yet
        // A key the list lacks is shown by its name, and that is what it gives.
        QCOMPARE(f.prov->currentText(), QStringLiteral("Cantabria"));
        QCOMPARE(f.prov->GetValor(), QStringLiteral("39"));
        f.prov->clearEditText();   // and what the box no longer shows, it no longer gives
        QCOMPARE(f.prov->GetValor(), QString());

        sql(QStringLiteral("insert into provincias values ('ES',5,'Ávila')"));
        sql(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB) values (1,39,54611)"));
        sql(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB) values (2,39,54611)"));
        sql(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB) values (3,1,1)"));

        Formulario<TRxKqLookupEdit_FiltroProvincias, TRxKqLookupEdit_FiltroPueblos> g;
        // Town 1 of Álava is used; town 1 of Cantabria is not.
        g.pob->SetValor(QString());
        QCOMPARE(elementos(g.pob), (QStringList{QStringLiteral("Alegría-Dulantzi"), QStringLiteral("Santander")}));
        g.prov->SetValor(QStringLiteral("39"));
        QCOMPARE(elementos(g.prov), (QStringList{QStringLiteral("Araba/Álava"), QStringLiteral("Cantabria")}));
        QCOMPARE(elementos(g.pob), QStringList{QStringLiteral("Santander")});
        QCOMPARE(g.pob->GetValor(), QStringLiteral("54611"));
        g.prov->SetValor(QStringLiteral("1"));
        QCOMPARE(elementos(g.pob), QStringList{QStringLiteral("Alegría-Dulantzi")});
        g.pob->SetValor(QStringLiteral("54611"));   // not a town of Álava's properties
        QCOMPARE(g.pob->currentText(), QStringLiteral("54611"));
        QCOMPARE(g.pob->GetValor(), QStringLiteral("54611"));
    }

    // The portfolio's pickers list each place that a property uses once,
    // by the province and town together, of the country in use only.
    void filtrosListanLosLugaresUsados_data()
    {
        QTest::addColumn<QString>("provincia");   // the town list's province; empty: not linked yet
        QTest::addColumn<QStringList>("provincias");
        QTest::addColumn<QStringList>("pueblos");
        QTest::newRow("sin provincia") << QString() << QStringList{"Araba/Álava", "Cantabria"}
                                       << QStringList{"Alegría-Dulantzi", "Alfoz de Lloredo", "Santander", "Villanueva"};
        QTest::newRow("Cantabria") << "39" << QStringList{"Araba/Álava", "Cantabria"}
                                   << QStringList{"Alfoz de Lloredo", "Santander", "Villanueva"};
        QTest::newRow("Araba") << "1" << QStringList{"Araba/Álava", "Cantabria"}
                               << QStringList{"Alegría-Dulantzi", "Villanueva"};
        // With no country recorded every country's places qualify.
        QTest::newRow("sin países") << "-" << QStringList{"Araba/Álava", "Cantabria", "Lisboa", "Porto"}
                                   << QStringList{"Alegría-Dulantzi", "Alfoz de Lloredo", "Amadora", "Santander",
                                                  "Sintra", "Villanueva"};
    }
    void filtrosListanLosLugaresUsados()
    {
        QFETCH(QString, provincia);
        // Town 1 is used in both Spanish provinces and exists in Portugal's
        // province 1; town 2 has one name in two provinces; province 77 and
        // Portugal's province 2 have no Spanish name.
        sql(QStringLiteral("insert into provincias values ('ES',5,'Ávila')"));
        sql(QStringLiteral("insert into provincias values ('PT',2,'Porto')"));
        sql(QStringLiteral("insert into pueblos values ('ES',39,2,'Villanueva')"));
        sql(QStringLiteral("insert into pueblos values ('ES',1,2,'Villanueva')"));
        sql(QStringLiteral("insert into pueblos values ('ES',5,1,'Arenas')"));
        sql(QStringLiteral("insert into pueblos values ('PT',1,3,'Sintra')"));
        sql(QStringLiteral("insert into fminm (COD,COD_PROV,COD_POB) values "
                           "(1,39,54611),(2,39,54611),(3,1,1),(4,39,1),(5,39,2),(6,1,2),(7,77,1),(8,1,3),(9,2,1)"));
        if (provincia == QLatin1String("-")) {
            sql(QStringLiteral("delete from FMPAIS"));
            provincia.clear();
        }
        Formulario<TRxKqLookupEdit_FiltroProvincias, TRxKqLookupEdit_FiltroPueblos> f;
        if (provincia.isEmpty()) {
            f.pob->SetValor(QString());
            f.prov->SetValor(QString());
        } else {
            f.prov->SetValor(provincia);
            f.pob->SetValor(QString());
        }
        QTEST(elementos(f.prov), "provincias");
        QTEST(elementos(f.pob), "pueblos");
    }

    void errores()
    {
        sql(QStringLiteral("drop table provincias"));
        TRxKqLookupEdit_Provincias prov;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, prov.SetValor(QStringLiteral("39")));
        QCOMPARE(prov.GetValor(), QString());
        // Opening the list reports the failure instead of raising it.
        prov.showPopup();
        QCOMPARE(carpeta->dialogs->shown.size(), 1);
        QVERIFY(carpeta->dialogs->shown.first().text.contains(QLatin1String("provincias")));
    }

private:
    std::unique_ptr<testutil::ProgramFolder> carpeta;
    std::unique_ptr<Tdmgeneral> dm;
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
