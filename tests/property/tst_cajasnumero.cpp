// The number boxes of the property form driven as a user does: what a box
// shows when "Grabar cambios" is pressed is what the row holds, the fees
// included, an emptied box stores what its column takes for empty, and text
// a box cannot take is marked and refused, never read as another number.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "dmgen.h"
#include "dmprv.h"
#include "frinm.h"
#include "frinmtab.h"
#include "kqCtrlTb.h"
#include "kqdataset.h"
#include "rep_reg.h"
#include "rxedit.h"
#include "fichainmueble.h"
#include "testutil.h"
#include "umsg.h"

using testutil::consultar;
using testutil::editor;

namespace {

// The number a box shows, read as the user reads it ("1.234,56 €", "3,33 %").
double Mostrado(const QLineEdit *e)
{
    QString t;
    for (const QChar c : e->text())
        if (c.isDigit() || c == u',' || c == u'.' || c == u'-')
            t += c;
    double v = 0;
    if (!LeerNumero(t, &v))
        qFatal("'%s' is no number", qPrintable(e->text()));
    return v;
}

} // namespace

class TstCajasNumero : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;

    static std::unique_ptr<TfrInmueble> abrir(int codigo) { return AbrirFicha(codigo); }
    static void pestana(TfrInmueble *f, QWidget *pagina) { ElegirPestana(f, pagina); }
    // Clicks into the box and types over what it holds; the focus stays there.
    static void teclear(QWidget *caja, const QString &texto)
    {
        QTest::mouseClick(caja, Qt::LeftButton);
        QTRY_VERIFY(caja->hasFocus());
        QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(caja, Qt::Key_Delete);
        QTest::keyClicks(caja, texto);
    }
    static void grabar(TfrInmueble *f) { QTest::mouseClick(f->barra->widgetForAction(f->aGrabar), Qt::LeftButton); }
    double columna(const char *nombre)
    {
        return SelectValue(QStringLiteral("select %1 from fminm where COD=5").arg(QLatin1String(nombre))).toDouble();
    }

private Q_SLOTS:
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        QVERIFY(pf->ok);
        QVERIFY(QDir().mkpath(pf->databases() + "/images"));
        dm = std::make_unique<Tdmgeneral>();
        prv = std::make_unique<Tdmprovincias>();
        ExecSQL("insert into fminm (COD, DIR, P_NPLANTA, PUB_MAX_PAL) values (5, 'Cinco', 4, 25)");
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // A whole number a Long Integer column holds, typed and saved from the
    // tool bar with the cursor still in its box, is stored as shown.
    void enteroGuardado_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<qlonglong>("guardado");
        for (const char *caja : {"P_NPLANTA", "G_NHAB", "G_NBAN"}) {
            QTest::addRow("%s, sótano", caja) << QString::fromLatin1(caja) << "-1" << -1LL;
            QTest::addRow("%s, el mayor", caja) << QString::fromLatin1(caja) << "2147483647" << 2147483647LL;
        }
    }
    void enteroGuardado()
    {
        QFETCH(QString, caja);
        QFETCH(QString, tecleado);
        QFETCH(qlonglong, guardado);
        auto f = abrir(5);
        auto *e = editor<TRxCalcEdit>(f.get(), qPrintable(caja));
        teclear(e, tecleado);
        QCOMPARE(e->text(), tecleado);
        QVERIFY(!e->Marcado());
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QCOMPARE(consultar(QStringLiteral("select %1, typeof(%1) from fminm where COD=5").arg(caja)),
                 testutil::Filas({{guardado, QStringLiteral("integer")}}));
        QCOMPARE(Mostrado(e), double(guardado));
    }

    // Text a number box cannot take is never turned into another number:
    // it stays as typed or pasted, marked with what the box takes (a
    // whole-number box at once, any box when left), and "Grabar cambios"
    // refuses it, keeping the row and the text; once corrected the mark
    // goes and the save stores it.
    void cajaRechaza_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<bool>("pegado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<bool>("alTeclear");   // marked before the box is left

        const QString enteros = QStringLiteral("Esta casilla solo admite números enteros");
        const QString rango = enteros + QStringLiteral(" entre -2.147.483.648 y 2.147.483.647");
        for (const char *caja : {"P_NPLANTA", "G_NHAB", "G_NBAN"}) {
            const QString c = QString::fromLatin1(caja);
            QTest::addRow("%s, 2,5 tecleado", caja) << c << false << "2,5" << enteros << true;
            QTest::addRow("%s, 3.7 pegado", caja) << c << true << "3.7" << enteros << false;
            QTest::addRow("%s, 99999999999", caja) << c << false << "99999999999" << rango << true;
        }
        QTest::newRow("SUP, 12abc pegado") << "SUP" << true << "12abc"
                                           << QStringLiteral("Esta casilla solo admite números") << false;
    }
    void cajaRechaza()
    {
        QFETCH(QString, caja);
        QFETCH(bool, pegado);
        QFETCH(QString, texto);
        QFETCH(QString, aviso);
        QFETCH(bool, alTeclear);
        ExecSQL("update fminm set G_NHAB=3, G_NBAN=2, SUP=90 where COD=5");
        const QString sql = QStringLiteral("select P_NPLANTA, G_NHAB, G_NBAN, SUP from fminm where COD=5");
        const testutil::Filas antes = consultar(sql);
        auto f = abrir(5);
        QToolTip::hideText();
        QTRY_COMPARE(QToolTip::text(), QString());
        auto *e = editor<TRxCalcEdit>(f.get(), qPrintable(caja));
        if (pegado) {
            QApplication::clipboard()->setText(texto);
            teclear(e, QString());
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            teclear(e, texto);
        }
        QCOMPARE(e->text(), texto);
        QCOMPARE(e->Marcado(), alTeclear);
        if (alTeclear) {
            QCOMPARE(e->toolTip(), aviso);
            QTRY_COMPARE(QToolTip::text(), aviso);
        }
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(!e->hasFocus());
        QCOMPARE(e->text(), texto);
        QVERIFY(e->Marcado());
        QCOMPARE(e->toolTip(), aviso);
        QCOMPARE(e->palette().color(QPalette::Base), QColor(0xFF, 0xE4, 0xE1));

        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY(f->isVisible());
        QCOMPARE(consultar(sql), antes);
        QCOMPARE(e->text(), texto);
        QVERIFY(e->Marcado());

        teclear(e, QStringLiteral("2"));
        QVERIFY(!e->Marcado());
        QCOMPARE(e->toolTip(), QString());
        QVERIFY(e->palette().color(QPalette::Base) != QColor(0xFF, 0xE4, 0xE1));
        QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY(!f->isVisible());
        QCOMPARE(columna(qPrintable(caja)), 2.0);
    }

    // "Generar ahora" reads "Habitaciones" back as it was typed: the
    // largest number the box takes, and nothing from a number it refuses.
    void enteroEnAnuncio()
    {
        auto f = abrir(5);
        auto *hab = editor<TRxCalcEdit>(f.get(), "G_NHAB");
        teclear(hab, QStringLiteral("99999999999"));
        QTest::keyClick(hab, Qt::Key_Tab);
        pestana(f.get(), f->Anuncio);
        auto *generar = editor<QPushButton>(f.get(), "TBXButton6");
        auto *anuncio = editor<QPlainTextEdit>(f.get(), "PUB_BODY");
        QTest::mouseClick(generar, Qt::LeftButton);
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QCOMPARE(anuncio->toPlainText(), QString());
        QVERIFY(!anuncio->toPlainText().contains(QStringLiteral("Dormitorio")));

        pestana(f.get(), f->General);
        teclear(hab, QStringLiteral("2147483647"));
        pestana(f.get(), f->Anuncio);
        QTest::mouseClick(generar, Qt::LeftButton);
        QCOMPARE(pf->dialogs->texts().size(), 1);
        QVERIFY2(anuncio->toPlainText().contains(QStringLiteral(", 2147483647 Dormitorios,")),
                 qPrintable(anuncio->toPlainText()));
        QCOMPARE(columna("G_NHAB"), 2147483647.0);
    }

    // Money, surface and percent boxes show two decimals and hold them:
    // typed digits beyond are rounded as the box shows them, also when the
    // save is pressed with the cursor still in the box, and the fees are
    // worked out from what the boxes show.
    void importesComoSeMuestran()
    {
        auto f = abrir(5);
        auto *venta = editor<QLineEdit>(f.get(), "PRECIOVENTA");
        teclear(venta, "99999,999");
        QTest::keyClick(venta, Qt::Key_Tab);
        QCOMPARE(venta->text(), QString::fromUtf8("100000,00 €"));
        pestana(f.get(), f->Privado);
        const std::pair<const char *, const char *> honorarios[] = {
            {"CON_PRECIO_MINIMO", "1234,567"}, {"CON_HONO_PCT", "3,333"}, {"CON_HONO_FIJA", "10,006"}};
        for (const auto &[caja, texto] : honorarios) {
            teclear(editor<QLineEdit>(f.get(), caja), QString::fromLatin1(texto));
            QTest::keyClick(editor<QLineEdit>(f.get(), caja), Qt::Key_Tab);   // leaving works out the fees
        }
        QCOMPARE(editor<QLineEdit>(f.get(), "CON_PRECIO_MINIMO")->text(), QString::fromUtf8("1.234,57 €"));
        QCOMPARE(editor<QLineEdit>(f.get(), "CON_HONO_PCT")->text(), QStringLiteral("3,33 %"));
        auto *total = editor<QLineEdit>(f.get(), "CON_HONO_TOTAL");
        auto *final = editor<QLineEdit>(f.get(), "CON_HONO_PRECIO");
        // 3,33 % of 1.234,57 + 10,01 = 51,121181
        QTRY_COMPARE(total->text(), QString::fromUtf8("51,12 €"));
        QCOMPARE(final->text(), QString::fromUtf8("1.285,69 €"));
        pestana(f.get(), f->General);
        auto *sup = editor<QLineEdit>(f.get(), "SUP");
        teclear(sup, "80,126");

        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(sup->hasFocus());
        QCOMPARE(sup->text(), QStringLiteral("80,13"));
        for (const char *caja : {"SUP", "PRECIOVENTA", "CON_PRECIO_MINIMO", "CON_HONO_PCT", "CON_HONO_FIJA",
                                 "CON_HONO_TOTAL", "CON_HONO_PRECIO"})
            QVERIFY2(columna(caja) == Mostrado(editor<QLineEdit>(f.get(), caja)),
                     qPrintable(QStringLiteral("%1: %2 stored, %3 shown")
                                    .arg(QLatin1String(caja), QString::number(columna(caja), 'g', 17),
                                         editor<QLineEdit>(f.get(), caja)->text())));
        QCOMPARE(columna("CON_PRECIO_MINIMO"), 1234.57);
        QCOMPARE(columna("CON_HONO_TOTAL"), 51.12);
        QCOMPARE(columna("CON_HONO_PRECIO"), 1285.69);
    }

    // A fee typed and saved from the tool bar with the cursor still in its
    // box: the fees are worked out from it before the save, as leaving the
    // box does, so the total stored is the one the boxes then show.
    void honorariosSinSalir()
    {
        auto f = abrir(5);
        pestana(f.get(), f->Privado);
        auto *minimo = editor<QLineEdit>(f.get(), "CON_PRECIO_MINIMO");
        teclear(minimo, "1000");
        QTest::keyClick(minimo, Qt::Key_Tab);
        auto *pct = editor<QLineEdit>(f.get(), "CON_HONO_PCT");
        teclear(pct, "5");
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(pct->hasFocus());
        QVERIFY(!f->Control->Modificado());
        QCOMPARE(columna("CON_HONO_PCT"), 5.0);
        QCOMPARE(columna("CON_HONO_TOTAL"), 50.0);
        QCOMPARE(columna("CON_HONO_PRECIO"), 1050.0);
        for (const char *caja : {"CON_HONO_TOTAL", "CON_HONO_PRECIO"})
            QCOMPARE(Mostrado(editor<QLineEdit>(f.get(), caja)), columna(caja));
    }

    // A new property's fees typed as a user does, the cursor left in one
    // of the three fee boxes, then saved by each route: whatever takes the
    // focus first (the bottom button does, with the mouse press), the fees
    // stored are the ones worked out from what the boxes show. "Traspasar
    // precio", clicked the same way, copies that final price.
    void honorariosAlGrabar_data()
    {
        QTest::addColumn<QString>("caja");   // the box the cursor is left in
        QTest::addColumn<QString>("ruta");
        const std::pair<const char *, const char *> cajas[] = {{"CON_PRECIO_MINIMO", "Precio Propietario"},
                                                               {"CON_HONO_PCT", "Comision"},
                                                               {"CON_HONO_FIJA", "Cantidad Fija"}};
        for (const char *ruta : {"botón", "barra", "Esc sí", "cerrar sí", "Traspasar precio"})
            for (const auto &[caja, etiqueta] : cajas)
                QTest::addRow("%s, %s", etiqueta, ruta) << QString::fromLatin1(caja) << QString::fromUtf8(ruta);
    }
    void honorariosAlGrabar()
    {
        QFETCH(QString, caja);
        QFETCH(QString, ruta);
        auto f = abrir(-1);
        pestana(f.get(), f->Privado);
        const std::pair<const char *, const char *> tecleos[] = {
            {"CON_PRECIO_MINIMO", "100000"}, {"CON_HONO_PCT", "2,5"}, {"CON_HONO_FIJA", "1000"}};
        for (const auto &[nombre, texto] : tecleos) {
            if (caja == QLatin1String(nombre))
                continue;
            auto *e = editor<QLineEdit>(f.get(), nombre);
            teclear(e, QString::fromLatin1(texto));
            QTest::keyClick(e, Qt::Key_Tab);
        }
        auto *ultima = editor<QLineEdit>(f.get(), qPrintable(caja));
        for (const auto &[nombre, texto] : tecleos)
            if (caja == QLatin1String(nombre))
                teclear(ultima, QString::fromLatin1(texto));
        QVERIFY(ultima->hasFocus());

        pf->dialogs->answers = {mbYes};
        QStringList mensajes;
        if (ruta == QStringLiteral("botón")) {
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
        } else if (ruta == QLatin1String("barra")) {
            grabar(f.get());
        } else if (ruta == QLatin1String("Traspasar precio")) {
            QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("TBXButton4")), Qt::LeftButton);
            grabar(f.get());
        } else {
            mensajes << QStringLiteral("¿El registro se ha modificado, ¿Grabar?");
            if (ruta == QStringLiteral("Esc sí"))
                QTest::keyClick(ultima, Qt::Key_Escape);
            else
                f->close();
        }
        QCOMPARE(pf->dialogs->texts(), mensajes);
        const bool traspaso = ruta == QLatin1String("Traspasar precio");
        QCOMPARE(f->isVisible(), traspaso || ruta == QLatin1String("barra"));
        const char *columnas[] = {"CON_PRECIO_MINIMO", "CON_HONO_PCT", "CON_HONO_FIJA", "CON_HONO_TOTAL",
                                  "CON_HONO_PRECIO"};
        const testutil::Filas filas = consultar(QStringLiteral("select COD, CON_PRECIO_MINIMO, CON_HONO_PCT, CON_HONO_FIJA, "
                                                               "CON_HONO_TOTAL, CON_HONO_PRECIO from fminm where COD<>5"));
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].mid(1), (QVariantList{100000.0, 2.5, 1000.0, 3500.0, 103500.0}));
        QCOMPARE(consultar(QStringLiteral("select PRECIOVENTA from fminm where COD<>5"))[0][0].toDouble(),
                 traspaso ? 103500.0 : 0.0);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Mostrado(editor<QLineEdit>(f.get(), columnas[i])), filas[0][i + 1].toDouble());

        // Reopened, the record shows what was stored, and showing it changes nothing.
        f.reset();
        auto g = abrir(filas[0][0].toInt());
        pestana(g.get(), g->Privado);
        QCOMPARE(editor<QLineEdit>(g.get(), "CON_HONO_TOTAL")->text(), QString::fromUtf8("3.500,00 €"));
        QCOMPARE(editor<QLineEdit>(g.get(), "CON_HONO_PRECIO")->text(), QString::fromUtf8("103.500,00 €"));
        QVERIFY(!g->Control->Modificado());
    }

    // "Max.Palabras" holds whole numbers: a decimal separator typed there
    // is never read with the digits joined; a save with the cursor still in
    // the box stores the number it held, and the box shows that again.
    void maxPalabrasEntero_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("alTeclear");   // marked as typed
        QTest::newRow("3,5") << "3,5" << true;
        QTest::newRow("3.5") << "3.5" << false;
    }
    void maxPalabrasEntero()
    {
        QFETCH(QString, tecleado);
        QFETCH(bool, alTeclear);
        auto f = abrir(5);
        pestana(f.get(), f->Anuncio);
        auto *palabras = editor<TRxSpinEdit>(f.get(), "PUB_MAX_PAL");
        teclear(palabras, tecleado);
        QCOMPARE(palabras->text(), tecleado);
        QCOMPARE(palabras->Marcado(), alTeclear);
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QVERIFY(palabras->hasFocus());
        QCOMPARE(columna("PUB_MAX_PAL"), 25.0);
        QCOMPARE(palabras->text(), QStringLiteral("25"));
        QVERIFY(!palabras->Marcado());
    }

    // "Max.Palabras" emptied: 0, no limit, is stored, and the box says so
    // once the cursor leaves it.
    void maxPalabrasVaciado()
    {
        auto f = abrir(5);
        pestana(f.get(), f->Anuncio);
        auto *palabras = editor<TRxSpinEdit>(f.get(), "PUB_MAX_PAL");
        QCOMPARE(palabras->text(), QStringLiteral("25"));
        teclear(palabras, QString());
        QCOMPARE(palabras->text(), QString());
        QVERIFY(f->Control->Modificado());
        grabar(f.get());
        QCOMPARE(pf->dialogs->texts(), QStringList());
        QCOMPARE(columna("PUB_MAX_PAL"), 0.0);
        editor<QLineEdit>(f.get(), "PUB_CAB")->setFocus();
        QTRY_VERIFY(!palabras->hasFocus());
        QCOMPARE(palabras->text(), QStringLiteral("0"));
        QCOMPARE(f->Anuncio->MaxPalabras(), 0);
    }
};

QTEST_MAIN(TstCajasNumero)
#include "tst_cajasnumero.moc"
