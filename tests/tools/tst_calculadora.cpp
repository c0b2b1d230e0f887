// The mortgage and fee calculator: the brackets as a function, the form
// driven as a user drives it (typing into the editors, reading the labels),
// and its settings in main.ini.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "frcalx.h"
#include "kqPreCal.h"
#include "kqlbinf.h"
#include "testutil.h"
#include "uexe.h"
#include "utipo.h"

#include <cmath>
#include <limits>

// Tests the mortgage and fee calculator at three levels: the pure functions TramoGastos and
// CalcularCuotas fed tabulated inputs, the Tfrcalculos form driven by clicks and typed keys with
// its labels read back, and the "Preferencias" settings the form reads on opening and writes on
// closing. Each test function gets a fresh program folder from init and loses it in cleanup, so no
// setting and no recorded dialog carries over from one test to the next. Tests that enter through
// MostrarCalculadora queue a zero-delay timer before that call; its lambda finds the modal form,
// reads it and closes it. The metatype declaration lets TDatosCuota be a column of the data
// tables.
Q_DECLARE_METATYPE(TDatosCuota)

class TstCalculadora : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tramos_data();
    void tramos();
    void calculoFinito_data();
    void calculoFinito();
    void cuota_data();
    void cuota();
    void plazoEntero_data();
    void plazoEntero();
    void desdeLaFicha();
    void tipoNegativoGuardado();
    void sinPrecio();
    void cambioDeTramo_data();
    void cambioDeTramo();
    void porcentaje_data();
    void porcentaje();
    void entradasExtremas_data();
    void entradasExtremas();
    void preferencias();
    void grabacionFallida();
    void destruidaAbierta_data();
    void destruidaAbierta();

private:
    // The form as the user finds it: shown, active, nothing typed yet.
    std::unique_ptr<Tfrcalculos> abrir();
    // Clicks into the editor, selects what it shows and types over it.
    void teclear(QLineEdit *editor, const QString &texto);
    // Copies the settings file the program ships.
    void instalarIniDeFabrica();

    // Recreated by init before every test and reset by cleanup; the reset runs the folder's
    // destructor, which removes the scripted dialogs and launcher and clears the program directory
    // before the next test builds its own.
    std::unique_ptr<testutil::ProgramFolder> carpeta;
};

namespace {
// Every label that shows money, by name.
const QStringList Importes = {"edCuota", "ednotariocv", "edregistrocv", "edgestioncv", "edAJDcv", "ednotario",
                               "edregistro", "edgestion", "edAJD", "edHipoteca2", "edtotal_compra", "edtotal_hipo",
                               "edTasacion_copia", "edSeguro_copia", "edTotal", "edTotalFinal", "edCuota_copia"};

// Text of every money label plus the pesetas and information labels, keyed by object name; each
// name must exist on the form, since the pointer from findChild is used without a check.
QMap<QString, QString> Etiquetas(const Tfrcalculos &f)
{
    QMap<QString, QString> out;
    for (const QString &n : Importes + QStringList{"lbptas", "lbInfo"})
        out.insert(n, f.findChild<QLabel *>(n)->text());
    return out;
}
} // namespace

void TstCalculadora::init()
{
    // No database is made (false), so main.ini starts holding only the update key the folder
    // writes; the form's settings are absent unless a test sets them or installs the shipped file.
    carpeta = std::make_unique<testutil::ProgramFolder>(false);
}

void TstCalculadora::cleanup()
{
    carpeta.reset();
}

std::unique_ptr<Tfrcalculos> TstCalculadora::abrir()
{
    auto f = std::make_unique<Tfrcalculos>();
    f->show();
    f->activateWindow();
    // A window that never becomes active only logs a warning and the test goes on; keys sent later
    // go to whatever widget has the focus.
    if (!QTest::qWaitForWindowActive(f.get()))
        qWarning("calculator not active");
    return f;
}

void TstCalculadora::teclear(QLineEdit *editor, const QString &texto)
{
    QTest::mouseClick(editor, Qt::LeftButton);
    // The click may reach focus only after events are processed; waiting here keeps the Ctrl+A and
    // the typing from landing elsewhere.
    QTRY_VERIFY(editor->hasFocus());
    // Selecting everything first makes the typed text replace what the editor shows, e.g. "0,00 €"
    // becomes "100000" rather than a mix of both.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, texto);
}

void TstCalculadora::instalarIniDeFabrica()
{
    // QFile::copy refuses to overwrite, and the folder already wrote a main.ini, so the old one
    // must go first.
    QFile::remove(carpeta->ini());
    QVERIFY(QFile::copy(QStringLiteral(SCHEMA_DIR "/main.ini"), carpeta->ini()));
    // QFile::copy carries the source's permissions over; making the copy writable by its owner
    // lets closing the form store settings into it.
    QFile::setPermissions(carpeta->ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TstCalculadora::tramos_data()
{
    QTest::addColumn<double>("euros");
    QTest::addColumn<int>("tramo");
    // Zero, negative and small amounts all stay in bracket 0; 42 is the top, reached at 1,000,000
    // and kept for any larger value.
    QTest::newRow("nothing") << 0.0 << 0;
    QTest::newRow("negative") << -500.0 << 0;
    QTest::newRow("10,000") << 10000.0 << 0;
    // The first threshold (1,000,000 pesetas) opens no bracket of its own.
    QTest::newRow("just over a million pesetas") << 6100.0 << 0;
    QTest::newRow("12,020.24 is below 2,000,000 pesetas") << 12020.24 << 0;
    // At 166,386 pesetas to the euro, 2,000,000 pesetas are 12,020.2421 €, so 12,020.24 falls
    // short of it and 12,020.25 passes it.
    QTest::newRow("12,020.25 is above") << 12020.25 << 1;
    QTest::newRow("100,000") << 100000.0 << 15;
    QTest::newRow("160,000") << 160000.0 << 25;
    QTest::newRow("200,000") << 200000.0 << 29;
    // 30 and 35 million pesetas: the steps widen after 30 million.
    QTest::newRow("190,000 (31.6 million pesetas)") << 190000.0 << 29;
    QTest::newRow("210,400 (35.0 million pesetas)") << 210400.0 << 30;
    QTest::newRow("570,900 (just below 95 million)") << 570900.0 << 41;
    QTest::newRow("1,000,000") << 1000000.0 << 42;
    QTest::newRow("far beyond the last") << 1e12 << 42;
}

void TstCalculadora::tramos()
{
    QFETCH(double, euros);
    QFETCH(int, tramo);
    QCOMPARE(TramoGastos(euros), tramo);
}

void TstCalculadora::calculoFinito_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<TDatosCuota>("datos");
    // The second column is not a set of amounts but the clamped inputs; the test computes both and
    // requires equal results, so the clamping is checked without hard-coding any sum.
    QTest::addColumn<TDatosCuota>("como");   // the inputs the result must equal
    const TDatosCuota base{100000, 80000, 6, 30, 180, 300};
    // Copies the base case and overwrites the single field named by the pointer to member, e.g.
    // con(&TDatosCuota::tipo, 1e6) is the base with a rate of 1e6.
    const auto con = [&base](auto campo, double v) {
        TDatosCuota d = base;
        d.*campo = v;
        return d;
    };
    // (1 + 100/1200) to the 12,000th power is beyond a double.
    QTest::newRow("1000 years at 100 %") << TDatosCuota{100000, 80000, 100, 1000, 180, 300}
                                         << TDatosCuota{100000, 80000, TipoInteresMaximo, 100, 180, 300};
    QTest::newRow("rate beyond the range") << con(&TDatosCuota::tipo, 1e6) << con(&TDatosCuota::tipo, TipoInteresMaximo);
    QTest::newRow("rate below the range") << con(&TDatosCuota::tipo, -1e6) << con(&TDatosCuota::tipo, TipoInteresMinimo);
    QTest::newRow("lowest rate over 100 years") << TDatosCuota{100000, 80000, -1e6, 1000, 180, 300}
                                                << TDatosCuota{100000, 80000, TipoInteresMinimo, 100, 180, 300};
    // Negative years, a negative value, an infinite insurance and NaN inputs all act as 0.
    QTest::newRow("negative years") << con(&TDatosCuota::anyos, -30) << con(&TDatosCuota::anyos, 0);
    QTest::newRow("negative value") << con(&TDatosCuota::importe, -1) << con(&TDatosCuota::importe, 0);
    QTest::newRow("loan at the largest double") << con(&TDatosCuota::hipoteca, 1.7e308)
                                                << con(&TDatosCuota::hipoteca, ImporteMaximo);
    QTest::newRow("infinite insurance") << con(&TDatosCuota::seguro, inf) << con(&TDatosCuota::seguro, 0);
    QTest::newRow("NaN rate") << con(&TDatosCuota::tipo, nan) << con(&TDatosCuota::tipo, 0);
    QTest::newRow("NaN value") << con(&TDatosCuota::importe, nan) << con(&TDatosCuota::importe, 0);
    // No value: a share of 0 rather than a division by zero.
    QTest::newRow("value 0, loan 80000") << con(&TDatosCuota::importe, 0) << con(&TDatosCuota::importe, 0);
}

// Out-of-range inputs give the result of the nearest allowed ones, and no
// sum is NaN or infinite (the money format would hide both as 0,00 €).
void TstCalculadora::calculoFinito()
{
    QFETCH(TDatosCuota, datos);
    QFETCH(TDatosCuota, como);
    const TResultadoCuota r = CalcularCuotas(datos);
    const TResultadoCuota e = CalcularCuotas(como);
    // The twelve sums are listed in the same order for both results, so index i names the same
    // field in each; the failure message prints that index.
    const QList<double> valores = {r.cuota,
                                   r.compraventa.notario, r.compraventa.registro, r.compraventa.gestoria,
                                   r.compraventa.ajd, r.hipoteca.notario, r.hipoteca.registro, r.hipoteca.gestoria,
                                   r.hipoteca.ajd, r.totalGastos, r.pagoTotal, r.porcentaje};
    const QList<double> esperados = {e.cuota,
                                     e.compraventa.notario, e.compraventa.registro, e.compraventa.gestoria,
                                     e.compraventa.ajd, e.hipoteca.notario, e.hipoteca.registro, e.hipoteca.gestoria,
                                     e.hipoteca.ajd, e.totalGastos, e.pagoTotal, e.porcentaje};
    for (int i = 0; i < valores.size(); ++i) {
        // std::isfinite rejects NaN and both infinities, and the comparison with 0 rejects
        // negative sums, so only a finite non-negative value passes.
        QVERIFY2(std::isfinite(valores[i]) && valores[i] >= 0, qPrintable(QString::number(i)));
        // QCOMPARE on doubles is a fuzzy comparison, so tiny differences in the last bits do not
        // fail it.
        QCOMPARE(valores[i], esperados[i]);
    }
}

void TstCalculadora::cuota_data()
{
    QTest::addColumn<QString>("prestamo");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("anyos");
    QTest::addColumn<QString>("cuota");
    QTest::addColumn<QString>("ptas");
    QTest::addColumn<QString>("total");
    // At 0,5 % a month for 12 months the payment is 8.606,64, shown rounded to whole euros as
    // 8.607; 8.607 × 166,386 gives 1.432.084 pesetas, and the total is the rounded payment times
    // the months, 8.607 × 12 = 103.284.
    QTest::newRow("100,000 at 6 % over 1 year")
        << "100000" << "6" << "1" << QString::fromUtf8("8.607,00 €") << "(1.432.084 ptas)"
        << QString::fromUtf8("103.284,00 €");
    // Without interest the loan is paid back in equal parts: 100.000 / 360.
    QTest::newRow("rate 0") << "100000" << "0" << "30" << QString::fromUtf8("278,00 €") << "(46.255 ptas)"
                            << QString::fromUtf8("100.080,00 €");
    // A negative index: less than the loan is paid back (427,94 before rounding).
    QTest::newRow("rate -0,25") << "160000" << "-0,25" << "30" << QString::fromUtf8("428,00 €") << "(71.213 ptas)"
                                << QString::fromUtf8("154.080,00 €");
    QTest::newRow("lowest rate") << "100000" << "-5" << "1" << QString::fromUtf8("8.109,00 €") << "(1.349.224 ptas)"
                                 << QString::fromUtf8("97.308,00 €");
    // Zero years leave the payment, the pesetas and the total all at zero instead of dividing by
    // zero months.
    QTest::newRow("no term") << "100000" << "6" << "0" << QString::fromUtf8("0,00 €") << "(0 ptas)"
                             << QString::fromUtf8("0,00 €");
    // Years are whole, halves going to the even one: 2,5 and 1,5 are both 2.
    QTest::newRow("2,5 years are 2") << "100000" << "6" << "2,5" << QString::fromUtf8("4.432,00 €")
                                     << "(737.423 ptas)" << QString::fromUtf8("106.368,00 €");
    QTest::newRow("1,5 years are 2") << "100000" << "6" << "1,5" << QString::fromUtf8("4.432,00 €")
                                     << "(737.423 ptas)" << QString::fromUtf8("106.368,00 €");
    QTest::newRow("decimal rate") << "160000" << "3,3" << "30" << QString::fromUtf8("701,00 €") << "(116.637 ptas)"
                                  << QString::fromUtf8("252.360,00 €");
}

// Typing is enough: every change recalculates, without "Calcular".
void TstCalculadora::cuota()
{
    QFETCH(QString, prestamo);
    QFETCH(QString, tipo);
    QFETCH(QString, anyos);
    auto f = abrir();
    // The value editor keeps what it opened with; only the loan, rate and years are typed, in that
    // order, and no button is pressed before reading.
    teclear(f->edHipoteca, prestamo);
    teclear(f->edTipo, tipo);
    teclear(f->edAnyos, anyos);
    QTEST(f->edCuota->text(), "cuota");
    QTEST(f->edCuota_copia->text(), "cuota");
    QTEST(f->lbptas->text(), "ptas");
    QTEST(f->edTotalFinal->text(), "total");
}

// The term is whole years: what the editor shows once left, what the
// payment is computed with and what closing stores are one number.
void TstCalculadora::plazoEntero_data()
{
    QTest::addColumn<QString>("guardado");   // "PAnyos" before opening
    QTest::addColumn<QString>("tecleado");   // null: left as it opened
    QTest::addColumn<QString>("visto");
    QTest::addColumn<QString>("cuota");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("grabado");
    const QString dos = QString::fromUtf8("4.432,00 €"), totalDos = QString::fromUtf8("106.368,00 €");
    // Halves go to the even number of years.
    QTest::newRow("2,5 typed") << "30" << "2,5" << "2" << dos << totalDos << "2";
    // 3,5 goes up to 4 because 4 is even; 2.349 × 48 = 112.752.
    QTest::newRow("3,5 typed") << "30" << "3,5" << "4" << QString::fromUtf8("2.349,00 €") << QString::fromUtf8("112.752,00 €") << "4";
    QTest::newRow("2,5 stored") << "2,5" << QString() << "2" << dos << totalDos << "2";
    // 25 years are 300 months: 644 × 300 = 193.200.
    QTest::newRow("whole years typed") << "30" << "25" << "25" << QString::fromUtf8("644,00 €") << QString::fromUtf8("193.200,00 €") << "25";
}

void TstCalculadora::plazoEntero()
{
    QFETCH(QString, guardado);
    QFETCH(QString, tecleado);
    // Written before opening because the form reads its settings when it is built.
    carpeta->set("Preferencias", "PAnyos", guardado);
    {
        auto f = abrir();
        teclear(f->edHipoteca, "100000");
        teclear(f->edTipo, "6");
        if (!tecleado.isNull())
            teclear(f->edAnyos, tecleado);
        // Tab moves the focus out of the last editor, which is what makes the years editor show
        // its rounded value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTEST(f->edAnyos->text(), "visto");
        QTEST(f->edCuota->text(), "cuota");
        QTEST(f->edTotalFinal->text(), "total");
        // Pressing Calcular must change neither the rounded years nor the payment already shown by
        // typing.
        QTest::mouseClick(f->btCalcular, Qt::LeftButton);
        QTEST(f->edAnyos->text(), "visto");
        QTEST(f->edCuota->text(), "cuota");
        QTest::mouseClick(f->btCerrar, Qt::LeftButton);
    }
    QTEST(carpeta->get("Preferencias", "PAnyos"), "grabado");
    // No dialog was shown, so storing the settings raised no error.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// The property form's way in, with the settings a fresh install ships.
void TstCalculadora::desdeLaFicha()
{
    instalarIniDeFabrica();
    QMap<QString, QString> visto;
    QString hipoteca, importe;
    QColor colorInfo;
    bool modal = false;
    QTimer::singleShot(0, this, [&] {
        // Runs once MostrarCalculadora's modal form is processing events; if no Tfrcalculos is the
        // active modal widget, modal stays false and the check below fails.
        auto *f = qobject_cast<Tfrcalculos *>(QApplication::activeModalWidget());
        if (!f)
            return;
        modal = true;
        visto = Etiquetas(*f);
        importe = f->edimporte->text();
        hipoteca = f->edHipoteca->text();
        colorInfo = f->lbInfo->palette().color(QPalette::WindowText);
        f->btCerrar->click();
    });
    MostrarCalculadora(200000);
    QVERIFY(modal);
    // After the close button no modal widget remains, so MostrarCalculadora did not leave a second
    // dialog open.
    QVERIFY(!QApplication::activeModalWidget());

    // The editors show amounts without thousands separators, unlike the labels; the loan opened as
    // 160.000, which is 80 % of the 200.000 passed in.
    QCOMPARE(importe, QString::fromUtf8("200000,00 €"));
    QCOMPARE(hipoteca, QString::fromUtf8("160000,00 €"));
    // The sums add up: 516,87 + 324,55 + 240,40 + 2.000 = 3.081,82 for the purchase, 576,97 +
    // 288,49 + 297,50 + 1.664 = 2.826,96 for the loan, and with 180 and 300 they give 6.388,78;
    // the payment at 3,3 % is 701 and 701 × 360 = 252.360.
    const QMap<QString, QString> esperado = {
        {"edCuota", "701,00 €"},          {"edCuota_copia", "701,00 €"},    {"lbptas", "(116.637 ptas)"},
        {"ednotariocv", "516,87 €"},      {"edregistrocv", "324,55 €"},     {"edgestioncv", "240,40 €"},
        {"edAJDcv", "2.000,00 €"},        {"edtotal_compra", "3.081,82 €"}, {"ednotario", "576,97 €"},
        {"edregistro", "288,49 €"},       {"edgestion", "297,50 €"},        {"edAJD", "1.664,00 €"},
        {"edtotal_hipo", "2.826,96 €"},   {"edTasacion_copia", "180,00 €"}, {"edSeguro_copia", "300,00 €"},
        {"edTotal", "6.388,78 €"},        {"edTotalFinal", "252.360,00 €"}, {"edHipoteca2", "160.000,00 €"},
        {"lbInfo", "El préstamo supone el 80,00 % del precio de la vivienda"},
    };
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        QVERIFY2(visto.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + visto.value(it.key()) + " != " + it.value()));
    // 80 % exactly keeps the information label black; porcentaje shows it turning red only above
    // that.
    QCOMPARE(colorInfo, QColor(Qt::black));

    // Closing stored the three settings unchanged; the rate is never written.
    QCOMPARE(carpeta->get("Preferencias", "PAnyos"), QStringLiteral("30"));
    QCOMPARE(carpeta->get("Preferencias", "Ptasacion"), QStringLiteral("180"));
    QCOMPARE(carpeta->get("Preferencias", "PSeguro"), QStringLiteral("300"));
    QCOMPARE(carpeta->get("Preferencias", "Euribor"), QStringLiteral("3,3"));
}

// A negative index stored by the tray program or the preferences is used
// as it is: 160.000 over 30 years at -0,25 %.
void TstCalculadora::tipoNegativoGuardado()
{
    carpeta->set("Preferencias", "Euribor", "-0,25");
    carpeta->set("Preferencias", "PAnyos", "30");
    QString tipo, cuota;
    QTimer::singleShot(0, this, [&] {
        if (auto *f = qobject_cast<Tfrcalculos *>(QApplication::activeModalWidget())) {
            tipo = f->edTipo->text();
            cuota = f->edCuota->text();
            // reject closes the modal form the same way Escape does, and the settings are still
            // written on that way out.
            f->reject();
        }
    });
    MostrarCalculadora(200000);
    QCOMPARE(tipo, QStringLiteral("-0,25"));
    // 427,94 rounded to whole euros.
    QCOMPARE(cuota, QString::fromUtf8("428,00 €"));
    // The negative rate is neither clamped to zero nor rewritten in another format when the form
    // closes.
    QCOMPARE(carpeta->get("Preferencias", "Euribor"), QStringLiteral("-0,25"));
}

// The main window's way in: no price, nothing computed, the stored settings shown.
void TstCalculadora::sinPrecio()
{
    instalarIniDeFabrica();
    carpeta->set("Preferencias", "Euribor", "4,25");
    QMap<QString, QString> visto;
    QStringList editores;
    QTimer::singleShot(0, this, [&] {
        if (auto *f = qobject_cast<Tfrcalculos *>(QApplication::activeModalWidget())) {
            visto = Etiquetas(*f);
            for (QLineEdit *e : QList<QLineEdit *>{f->edimporte, f->edHipoteca, f->edTipo, f->edAnyos, f->edTasacion,
                                                   f->edSeguro})
                editores << e->text();
            f->reject();
        }
    });
    // A price of 0 gives an empty purchase: value and loan at zero, while the rate, years,
    // valuation and insurance come from the settings.
    MostrarCalculadora(0);
    QCOMPARE(editores, (QStringList{QString::fromUtf8("0,00 €"), QString::fromUtf8("0,00 €"), "4,25", "30",
                                    QString::fromUtf8("180,00 €"), QString::fromUtf8("300,00 €")}));
    for (const QString &n : Importes)
        QCOMPARE(visto.value(n), QString::fromUtf8("0,00 €"));
    // With nothing computed the pesetas label has no parentheses, unlike every computed state
    // checked elsewhere.
    QCOMPARE(visto.value("lbptas"), QStringLiteral("0 ptas"));
}

void TstCalculadora::cambioDeTramo_data()
{
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QStringList>("compraventa");   // notary, registry, agency
    QTest::addColumn<QStringList>("hipoteca");
    QTest::newRow("12.020,24: bracket 0")
        << "12020,24" << QStringList{"204,34 €", "63,11 €", "105,18 €"} << QStringList{"210,35 €", "90,15 €", "132,22 €"};
    QTest::newRow("12.020,25: bracket 1")
        << "12020,25" << QStringList{"231,39 €", "72,12 €", "105,18 €"} << QStringList{"258,44 €", "99,17 €", "132,22 €"};
}

// The value chooses the purchase bracket, the loan the mortgage one.
void TstCalculadora::cambioDeTramo()
{
    QFETCH(QString, importe);
    QFETCH(QStringList, compraventa);
    QFETCH(QStringList, hipoteca);
    auto f = abrir();
    // The value is typed alone first, so the purchase costs can be checked while the loan still
    // picks bracket 0.
    teclear(f->edimporte, importe);
    QCOMPARE((QStringList{f->ednotariocv->text(), f->edregistrocv->text(), f->edgestioncv->text()}), compraventa);
    // No loan yet: the mortgage costs are those of bracket 0.
    QCOMPARE(f->ednotario->text(), QString::fromUtf8("210,35 €"));
    teclear(f->edHipoteca, importe);
    QCOMPARE((QStringList{f->ednotario->text(), f->edregistro->text(), f->edgestion->text()}), hipoteca);
}

void TstCalculadora::porcentaje_data()
{
    QTest::addColumn<QString>("prestamo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QColor>("color");
    // The share is loan over value with two decimals; 80.000 of 100.000 is 80,00 and stays black,
    // 80.010 is 80,01 and turns red.
    QTest::newRow("79 %") << "79000" << "79,00" << QColor(Qt::black);
    QTest::newRow("80 % exactly") << "80000" << "80,00" << QColor(Qt::black);
    QTest::newRow("80,01 %") << "80010" << "80,01" << QColor(Qt::red);
    QTest::newRow("81 %") << "81000" << "81,00" << QColor(Qt::red);
}

void TstCalculadora::porcentaje()
{
    QFETCH(QString, prestamo);
    QFETCH(QString, texto);
    auto f = abrir();
    teclear(f->edimporte, "100000");
    teclear(f->edHipoteca, prestamo);
    QCOMPARE(f->lbInfo->text(), QString::fromUtf8("El préstamo supone el %1 % del precio de la vivienda").arg(texto));
    QTEST(f->lbInfo->palette().color(QPalette::WindowText), "color");
}

void TstCalculadora::entradasExtremas_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("acotado");   // what the editor shows on leaving it
    QTest::newRow("negative years") << "edAnyos" << "-30" << "0";
    QTest::newRow("a thousand years") << "edAnyos" << "1000" << "100";
    QTest::newRow("rate below the range") << "edTipo" << "-6" << "-5,00";
    QTest::newRow("rate of 500 %") << "edTipo" << "500" << "25,00";
    QTest::newRow("negative loan") << "edHipoteca" << "-100000" << QString::fromUtf8("0,00 €");
    QTest::newRow("value 0 with a loan") << "edimporte" << "0" << QString::fromUtf8("0,00 €");
    QTest::newRow("huge value") << "edimporte" << "99999999999999999999" << QString::fromUtf8("1000000000000,00 €");
    QTest::newRow("huge loan") << "edHipoteca" << "99999999999999999999" << QString::fromUtf8("1000000000000,00 €");
    QTest::newRow("huge insurance") << "edSeguro" << "99999999999999999999" << QString::fromUtf8("1000000000000,00 €");
    QTest::newRow("tiny rate") << "edTipo" << "0,0000000000001" << "0,00";
}

// Whatever is typed, every label shows an amount, never NaN or infinity.
void TstCalculadora::entradasExtremas()
{
    QFETCH(QString, editor);
    QFETCH(QString, texto);
    auto f = abrir();
    // Every other input is pushed to or past its limit first (a rate of 100 shows as at most 25),
    // so the extreme value is combined with the other extremes.
    teclear(f->edimporte, "100000");
    teclear(f->edHipoteca, "80000");
    teclear(f->edTipo, "100");
    teclear(f->edAnyos, "100");
    auto *e = f->findChild<QLineEdit *>(editor);
    QVERIFY(e);
    teclear(e, texto);
    // Leaving the editor by Tab is what replaces the typed text with the clamped value.
    QTest::keyClick(e, Qt::Key_Tab);
    QTEST(e->text(), "acotado");
    QTest::mouseClick(f->btCalcular, Qt::LeftButton);

    // The Spanish money format: thousands separated by dots, two decimals after a comma, then the
    // euro sign; "nan", "inf" or a minus sign never match.
    static const QRegularExpression importe(QString::fromUtf8("^\\d{1,3}(\\.\\d{3})*,\\d\\d €$"));
    const QMap<QString, QString> visto = Etiquetas(*f);
    for (const QString &n : Importes)
        QVERIFY2(importe.match(visto.value(n)).hasMatch(), qPrintable(n + ": " + visto.value(n)));
    QVERIFY2(QRegularExpression("^\\((\\d{1,3}(\\.\\d{3})*) ptas\\)$").match(visto.value("lbptas")).hasMatch(),
             qPrintable(visto.value("lbptas")));
    // Unanchored, so only the percentage inside the sentence is checked to be a formatted number.
    QVERIFY2(QRegularExpression(QString::fromUtf8("el \\d{1,3}(\\.\\d{3})*,\\d\\d % del")).match(visto.value("lbInfo")).hasMatch(),
             qPrintable(visto.value("lbInfo")));
}

// Read on opening, written on closing by any way, even unchanged; the rate
// is read only. A missing setting reads as 0 and is written back as 0.
void TstCalculadora::preferencias()
{
    carpeta->set("Preferencias", "Euribor", "4,1");
    carpeta->set("Preferencias", "Ptasacion", "250");
    carpeta->set("Preferencias", "PSeguro", "410,5");
    {
        auto f = abrir();
        // The rate is shown with two decimals, so the stored "4,1" reads as "4,10".
        QCOMPARE(f->edTipo->text(), QStringLiteral("4,10"));
        QCOMPARE(f->edAnyos->text(), QStringLiteral("0"));
        QCOMPARE(f->edTasacion->text(), QString::fromUtf8("250,00 €"));
        QCOMPARE(f->edSeguro->text(), QString::fromUtf8("410,50 €"));
        // Opening read the missing years as 0 but wrote nothing; the key appears only when the
        // form closes.
        QVERIFY(carpeta->get("Preferencias", "PAnyos").isEmpty());
        teclear(f->edAnyos, "25");
        teclear(f->edTipo, "2");
        // Escape closes the dialog from inside an editor; the typed years are stored while the
        // typed rate of 2 is dropped.
        QTest::keyClick(f->edTipo, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
    }
    QCOMPARE(carpeta->get("Preferencias", "PAnyos"), QStringLiteral("25"));
    QCOMPARE(carpeta->get("Preferencias", "Ptasacion"), QStringLiteral("250"));
    // A setting left untouched is written back in its stored form, "410,5", not in the editor's
    // "410,50 €".
    QCOMPARE(carpeta->get("Preferencias", "PSeguro"), QStringLiteral("410,5"));
    QCOMPARE(carpeta->get("Preferencias", "Euribor"), QStringLiteral("4,1"));

    {
        auto f = abrir();
        QCOMPARE(f->edAnyos->text(), QStringLiteral("25"));
        // A negative valuation is stored as 0 when the form closes.
        teclear(f->edTasacion, "-5");
        QTest::mouseClick(f->btCerrar, Qt::LeftButton);
        // The close button ends the dialog as rejected, the same result as Escape.
        QCOMPARE(f->result(), int(QDialog::Rejected));
    }
    QCOMPARE(carpeta->get("Preferencias", "Ptasacion"), QStringLiteral("0"));
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// A settings file that cannot be written is reported once, and the form
// still closes.
void TstCalculadora::grabacionFallida()
{
    instalarIniDeFabrica();
    auto f = abrir();
    teclear(f->edAnyos, "20");
    QVERIFY(QFile::remove(carpeta->ini()));
    // A directory under the settings file's name makes writing it fail, whatever the file
    // permissions are.
    QVERIFY(QDir(carpeta->path()).mkdir(QStringLiteral("main.ini")));
    QTest::mouseClick(f->btCerrar, Qt::LeftButton);
    QVERIFY(!f->isVisible());
    // Exactly one dialog, and its text names the file that could not be written.
    QCOMPARE(carpeta->dialogs->shown.size(), 1);
    QVERIFY2(carpeta->dialogs->shown.at(0).text.contains(QStringLiteral("main.ini")),
             qPrintable(carpeta->dialogs->shown.at(0).text));
}

void TstCalculadora::destruidaAbierta_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("texto");   // "" : the cursor only put there
    QTest::newRow("years typed") << "edAnyos" << "2,5";
    QTest::newRow("price typed") << "edimporte" << "100000";
    // An empty text only clicks into the editor, so focus alone is tested, with nothing typed.
    QTest::newRow("rate clicked") << "edTipo" << "";
}

// Destroyed while shown, with the cursor in a box (a program ending with it
// open): hiding it finishes the box's edit, and nothing of the form may
// answer that any more. The probe is a slot of the form as its own are.
void TstCalculadora::destruidaAbierta()
{
    QFETCH(QString, editor);
    QFETCH(QString, texto);
    auto f = abrir();
    auto *e = f->findChild<QLineEdit *>(editor);
    QVERIFY(e);
    bool destruyendo = false;
    int tarde = 0;
    // The form is the connection's context, as it is for the form's own slots, so the probe stands
    // for them; tarde counts each editingFinished that arrives once destruction has begun.
    connect(e, &QLineEdit::editingFinished, f.get(), [&] {
        if (destruyendo)
            ++tarde;
    });
    if (texto.isEmpty()) {
        QTest::mouseClick(e, Qt::LeftButton);
        QTRY_VERIFY(e->hasFocus());
    } else {
        teclear(e, texto);
    }
    destruyendo = true;
    // Destroying the form while shown hides it and takes the focus out of the editor, which can
    // emit editingFinished during destruction.
    f.reset();
    QCOMPARE(tarde, 0);
    // Destruction shows no dialog, whatever was typed.
    QVERIFY(carpeta->dialogs->shown.isEmpty());
}

// Creates the application object and runs each private slot in declaration order, with init before
// and cleanup after every one.
QTEST_MAIN(TstCalculadora)
#include "tst_calculadora.moc"
