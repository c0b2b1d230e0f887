/*
 * Works out the monthly payment of a mortgage and the purchase and loan fees of a property, and
 * builds the four-tab dialog that shows them. The sums are free functions: AcotarDatos holds the
 * inputs to their ranges, TramoGastos picks a row of the peseta fee table, and CalcularCuotas
 * combines Cuota, GastosCompraventa and GastosHipoteca into one TResultadoCuota. The dialog reads
 * its six editors through Datos, passes them to CalcularCuotas and writes the result into its
 * labels in Mostrar. Typing recalculates, while leaving an editor or pressing Calcular also puts
 * the clamped values back. FormCreate, run last in the constructor, loads the rate, appraisal,
 * insurance and term from the settings, and done writes three of them back.
 */
#include "frcalx.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "kqPreCal.h"
#include "kqcomando.h"
#include "kqidm.h"
#include "kqlb.h"
#include "kqlbinf.h"
#include "rxedit.h"
#include "uexe.h"
#include "ulog.h"
#include "umsg.h"
#include "upath.h"
#include "utipo.h"

namespace {

// Fees of one price bracket, in pesetas, from its lower threshold up.
struct TTramo {
    // Lower threshold of the bracket in pesetas. The rows are sorted ascending by it, which
    // TramoGastos relies on when it takes the row before the first larger threshold.
    double desde;
    // Notary, registry and agency fees charged on the purchase, read by GastosCompraventa.
    double notarioCv, registroCv, gestoriaCv;
    // The same three fees charged on the loan, read by GastosHipoteca.
    double notarioHip, registroHip, gestoriaHip;
};

// Forty-three brackets. Amounts below the first threshold use the first row and amounts above the
// last threshold use the last row, because TramoGastos clamps the index.
constexpr TTramo Tramos[] = {
    {1000000, 34000, 10500, 17500, 35000, 15000, 22000},
    {2000000, 38500, 12000, 17500, 43000, 16500, 22000},
    {3000000, 43000, 13500, 17500, 47000, 18000, 22000},
    {4000000, 48000, 15000, 17500, 51000, 19500, 22000},
    {5000000, 56000, 16500, 17500, 55000, 21000, 22000},
    {6000000, 60000, 18000, 22500, 59000, 22500, 27000},
    {7000000, 61500, 19500, 22500, 63000, 24000, 27000},
    {8000000, 63000, 21000, 22500, 67000, 25500, 27000},
    {9000000, 64500, 24000, 22500, 71000, 27000, 27000},
    {10000000, 66000, 25500, 22500, 72000, 28500, 27000},
    {11000000, 67000, 25500, 30000, 73500, 30000, 34500},
    {12000000, 68000, 27000, 30000, 75000, 31500, 34500},
    {13000000, 69000, 28500, 30000, 76500, 33000, 34500},
    {14000000, 70000, 30000, 30000, 78000, 34500, 34500},
    {15000000, 71000, 31500, 30000, 79500, 35000, 34500},
    {16000000, 72000, 33000, 35000, 81000, 36500, 39500},
    {17000000, 73000, 34500, 35000, 82500, 38000, 39500},
    {18000000, 74000, 36000, 35000, 84000, 39500, 39500},
    {19000000, 75000, 37500, 35000, 85500, 41000, 39500},
    {20000000, 76000, 39000, 35000, 87000, 42500, 39500},
    {21000000, 77000, 40500, 40000, 88500, 43000, 49500},
    {22000000, 78000, 42000, 40000, 90000, 44000, 49500},
    {23000000, 79000, 43500, 40000, 91500, 45000, 49500},
    {24000000, 80000, 45000, 40000, 93000, 46000, 49500},
    {25000000, 81000, 46500, 40000, 94500, 47000, 49500},
    {26000000, 82000, 48000, 40000, 96000, 48000, 49500},
    {27000000, 83000, 49500, 40000, 97500, 49000, 49500},
    {28000000, 84000, 51000, 40000, 99000, 50000, 49500},
    {29000000, 85000, 52500, 40000, 100500, 51000, 49500},
    {30000000, 86000, 54000, 40000, 102000, 52000, 49500},
    {35000000, 90000, 58000, 40000, 104500, 54500, 49500},
    {40000000, 92500, 60000, 40000, 107000, 57000, 49500},
    {45000000, 95000, 62000, 40000, 109500, 59500, 49500},
    {50000000, 100000, 64000, 40000, 112000, 62000, 49500},
    {55000000, 105000, 66000, 45000, 114500, 64500, 64500},
    {60000000, 110000, 68000, 45000, 117000, 67000, 64500},
    {65000000, 115000, 70000, 45000, 119500, 69500, 64500},
    {70000000, 120000, 72000, 50000, 122000, 72000, 64500},
    {75000000, 125000, 74000, 50000, 124500, 74500, 64500},
    {80000000, 130000, 76000, 50000, 127000, 77000, 64500},
    {85000000, 135000, 78000, 50000, 129500, 79500, 64500},
    {90000000, 140000, 80000, 50000, 132000, 82000, 64500},
    {95000000, 145000, 82000, 50000, 134500, 84500, 64500},
};
// Index of the last row, 42, the upper bound TramoGastos clamps to.
constexpr int UltimoTramo = int(std::size(Tramos)) - 1;

// Stamp duty as a fraction of the property value: 200000 euros give 2000.
constexpr double AjdCompraventa = 0.01;
// Stamp duty as a fraction of the loan: 160000 euros give 1664.
constexpr double AjdHipoteca = 0.0104;

// Settings section that holds every key this form reads and writes.
const QString Seccion = QStringLiteral("Preferencias");

// NaN and infinities become 0, and finite values are forced into 0..maximo. So -5 gives 0, and
// 2e12 with maximo 1e12 gives 1e12.
double Acotar(double valor, double maximo)
{
    return std::isfinite(valor) ? std::clamp(valor, 0.0, maximo) : 0.0;
}

// The fixed fees come from the bracket table and are converted from pesetas to euros; only the
// stamp duty grows with the value itself.
TGastos GastosCompraventa(double valor)
{
    const TTramo &t = Tramos[TramoGastos(valor)];
    return {t.notarioCv / PesetasPorEuro, t.registroCv / PesetasPorEuro, t.gestoriaCv / PesetasPorEuro,
            valor * AjdCompraventa};
}

// Like the purchase fees, but uses the loan columns of the bracket found for the loan amount, so a
// smaller loan can fall in a lower bracket than the property.
TGastos GastosHipoteca(double prestamo)
{
    const TTramo &t = Tramos[TramoGastos(prestamo)];
    return {t.notarioHip / PesetasPorEuro, t.registroHip / PesetasPorEuro, t.gestoriaHip / PesetasPorEuro,
            prestamo * AjdHipoteca};
}

// Annuity payment P·r·q/(q−1), with r the monthly rate and q=(1+r)^months, rounded to whole euros.
// Example: 100000 at 3.3 over 30 years gives r=0.00275, 360 months, q≈2.688 and a payment of about
// 438.
double Cuota(double prestamo, double tipo, double anyos)
{
    const double meses = 12 * anyos;
    if (meses <= 0)
        return 0;   // no term to spread the loan over
    // Converts a yearly per cent to a monthly fraction: 3.3 / 1200 = 0.00275.
    const double r = tipo / 1200;
    const double q = std::pow(1 + r, meses);
    // Without interest (or with one too small to count) the loan is paid
    // back in equal parts; the formula would divide 0 by 0. A negative
    // rate needs nothing special: q < 1 keeps the quotient positive.
    if (q == 1)
        return std::nearbyint(prestamo / meses);
    return std::nearbyint(prestamo * r * q / (q - 1));
}

// A setting as the editors hold it: a plain number with a decimal comma,
// the form the shipped settings have, which every reader parses.
QString TextoPreferencia(double valor)
{
    // Uses up to 15 significant digits, then swaps the point for a comma: 3.3 becomes "3,3", and
    // 180 stays "180".
    return QString::number(valor, 'g', 15).replace(u'.', u',');
}

// A text that LeerNumero rejects gives 0, not whatever v may hold.
double NumeroPreferencia(const QString &clave)
{
    double v = 0;
    return LeerNumero(LeerIni(Seccion, clave), &v) ? v : 0.0;
}

// Every caption of the form is made here, so each one gets its tag.
QLabel *Etiqueta(const QString &texto, int tag, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    SetTag(l, tag);
    return l;
}

// Section heading: a tagged label in bold and underlined.
QLabel *Titulo(const QString &texto, int tag, QWidget *padre)
{
    QLabel *l = Etiqueta(texto, tag, padre);
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// Read-only result field, right-aligned in a frame; it shows a formatted 0 until Mostrar fills it.
QLabel *Resultado(const QString &nombre, QWidget *padre)
{
    auto *l = new QLabel(FormatoMoneda(0), padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(110);
    return l;
}

// Without setAutoFillBackground, the palette's Window colour would not be painted behind the
// widget.
void Fondo(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The broker's sign: a house over a euro.
QPixmap DibujoHipoteca()
{
    // A 64×64 transparent canvas holding a green roof triangle over a green body; the body's
    // rectangle also frames the centred white sign.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygon({QPoint(32, 4), QPoint(60, 30), QPoint(4, 30)}));
    p.drawRect(10, 30, 44, 30);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.drawText(QRect(10, 30, 44, 30), Qt::AlignCenter, QStringLiteral("€"));
    return pm;
}

// The four costs and their sum, in this order.
void MostrarGastos(const TGastos &g, const std::array<QLabel *, 5> &etiquetas)
{
    // Five amounts for five labels, the last being the sum from TGastos::Total. This array and
    // etiquetas must keep the same length and order.
    const double importes[] = {g.notario, g.registro, g.gestoria, g.ajd, g.Total()};
    for (size_t i = 0; i < etiquetas.size(); ++i)
        etiquetas[i]->setText(FormatoMoneda(importes[i]));
}

} // namespace

// Clamps each field with Acotar, except the rate, which goes through AcotarTipoInteres. The years
// are rounded after clamping, so under the default rounding mode 30.5 becomes 30 and 31.5 becomes
// 32.
TDatosCuota AcotarDatos(const TDatosCuota &d)
{
    // Whole years here, so the editor, the payment and the stored "PAnyos"
    // all hold the same term.
    return {Acotar(d.importe, ImporteMaximo), Acotar(d.hipoteca, ImporteMaximo), AcotarTipoInteres(d.tipo),
            std::nearbyint(Acotar(d.anyos, AnyosMaximos)), Acotar(d.tasacion, ImporteMaximo),
            Acotar(d.seguro, ImporteMaximo)};
}

int TramoGastos(double euros)
{
    // The fee table is in pesetas, so the euro amount is converted before the search.
    const double pesetas = euros * PesetasPorEuro;
    // Finds the first bracket whose threshold is above the amount; the one before it is the
    // amount's bracket.
    const auto mayor = std::find_if(std::begin(Tramos), std::end(Tramos),
                                    [pesetas](const TTramo &t) { return t.desde > pesetas; });
    // Example: 2500000 pesetas stops at the 3000000 row, index 2, giving bracket 1, and exactly
    // 1000000 gives bracket 0. Below the first threshold, the index −1 is clamped to 0; above
    // 95000000, the end gives 43−1 = 42.
    return std::clamp(int(mayor - std::begin(Tramos)) - 1, 0, UltimoTramo);
}

TResultadoCuota CalcularCuotas(const TDatosCuota &datos)
{
    // Clamped again here, so a caller passing raw values gets the same result as the form.
    const TDatosCuota d = AcotarDatos(datos);
    TResultadoCuota r;
    r.cuota = Cuota(d.hipoteca, d.tipo, d.anyos);
    r.compraventa = GastosCompraventa(d.importe);
    r.hipoteca = GastosHipoteca(d.hipoteca);
    // Appraisal and insurance enter as they are; both fee groups enter through their totals, stamp
    // duties included.
    r.totalGastos = d.tasacion + d.seguro + r.hipoteca.Total() + r.compraventa.Total();
    // Uses the rounded monthly payment, so the total is exactly 12 × years × the payment shown:
    // 438 over 30 years gives 157680.
    r.pagoTotal = d.anyos * r.cuota * 12;
    // Example: 160000 on a 200000 property gives 80; a zero value gives 0 instead of dividing by
    // zero.
    r.porcentaje = d.importe == 0 ? 0 : d.hipoteca / d.importe * 100;
    return r;
}

Tfrcalculos::Tfrcalculos(QWidget *parent) : TfrRep_degradado(parent)
{
    setObjectName(QStringLiteral("frcalculos"));
    setWindowTitle(QStringLiteral("Cálculo de cuotas"));
    SetTag(this, 137);

    // The order of the tabs fixes their indices: Hipoteca is index 3, the one coloured below.
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->addTab(CrearDatos(), QStringLiteral("Datos principales"));
    Tabs->addTab(CrearGastos(), QStringLiteral("Gastos"));
    Tabs->addTab(CrearResumen(), QStringLiteral("Resumen"));
    Tabs->addTab(CrearHipoteca(), QStringLiteral("Hipoteca"));
    // The Hipoteca tab, index 3 and also the last one, gets green text here and bold text from the
    // style sheet.
    Tabs->tabBar()->setTabTextColor(3, QColor(0, 128, 0));
    Tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:last { font-weight: bold; }"));

    lbConsulta = new TkqwwwLabel(QStringLiteral("Consulta centro de calculos (Internet)"), this);
    lbConsulta->setObjectName(QStringLiteral("lbConsulta"));
    SetTag(lbConsulta, 143);
    btCalcular = new QPushButton(QStringLiteral("Calcular"), this);
    btCalcular->setObjectName(QStringLiteral("btCalcular"));
    // Not a default button, so Return in an editor does not trigger it.
    btCalcular->setAutoDefault(false);
    SetTag(btCalcular, 144);
    btCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    btCerrar->setObjectName(QStringLiteral("btCerrar"));
    btCerrar->setAutoDefault(false);
    SetTag(btCerrar, 119);

    auto *botones = new QHBoxLayout;
    botones->addWidget(lbConsulta);
    botones->addStretch();
    botones->addWidget(btCalcular);
    botones->addWidget(btCerrar);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(12, 12, 12, 12);
    principal->addWidget(Tabs);
    principal->addLayout(botones);

    // Clamps first, so the editors show the values the calculation uses, then recalculates from
    // them.
    connect(btCalcular, &QPushButton::clicked, this, [this] {
        AcotarEditores();
        RecalcularCuotas();
    });
    // Close rejects, and reject still goes through the overridden done, so the settings are saved
    // on this path too.
    connect(btCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Only what the user changes recalculates: filling the editors on
    // opening leaves the results at 0 until there is something to compute.
    for (TRxCalcEdit *e : {static_cast<TRxCalcEdit *>(edimporte), static_cast<TRxCalcEdit *>(edHipoteca), edTipo,
                           edAnyos, static_cast<TRxCalcEdit *>(edTasacion), static_cast<TRxCalcEdit *>(edSeguro)}) {
        // Recalculates on each keystroke with the values clamped in Datos, without changing the
        // text being typed.
        connect(e, &QLineEdit::textEdited, this, &Tfrcalculos::RecalcularCuotas);
        // On leaving an editor, its text is replaced by the clamped value if the two differ.
        connect(e, &QLineEdit::editingFinished, this, &Tfrcalculos::AcotarEditores);
    }

    // Runs last because it fills editors and pages that must already exist.
    FormCreate();
}

QWidget *Tfrcalculos::CrearDatos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsDatos"));

    edimporte = new TkqPrecioCalc(pagina);
    edimporte->setObjectName(QStringLiteral("edimporte"));
    edimporte->setToolTip(QStringLiteral("Valor total del inmueble a hipotecar"));
    edHipoteca = new TkqPrecioCalc(pagina);
    edHipoteca->setObjectName(QStringLiteral("edHipoteca"));
    edHipoteca->setToolTip(QStringLiteral("Valor del prestamo. Generalmente un 80% del total de la hipoteca"));
    // The rate and the term are plain numbers, not money.
    edTipo = new TRxCalcEdit(pagina);
    edTipo->setObjectName(QStringLiteral("edTipo"));
    // These starting values are overwritten when FormCreate reads the settings, and an absent key
    // gives 0.
    edTipo->SetValue(3.3);
    edAnyos = new TRxCalcEdit(pagina);
    edAnyos->setObjectName(QStringLiteral("edAnyos"));
    // The term shows no decimals; AcotarDatos also rounds the years.
    edAnyos->SetDecimales(0);
    edAnyos->SetValue(30);
    edTasacion = new TkqPrecioCalc(pagina);
    edTasacion->setObjectName(QStringLiteral("edTasacion"));
    edTasacion->SetValue(180);
    edSeguro = new TkqPrecioCalc(pagina);
    edSeguro->setObjectName(QStringLiteral("edSeguro"));
    edSeguro->SetValue(300);

    edCuota = Resultado(QStringLiteral("edCuota"), pagina);
    Fondo(edCuota, ColorDesdeEntero(0xC0DCC0));
    // The payment converted to pesetas, shown next to the euro amount.
    lbptas = new QLabel(QStringLiteral("0 ptas"), pagina);
    lbptas->setObjectName(QStringLiteral("lbptas"));
    lbptas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTag(lbptas, 142);
    Fondo(lbptas, ColorDesdeEntero(0xF0FBFF));

    auto *g = new QGridLayout(pagina);
    // Adds a heading across both columns in the next free row.
    const auto titulo = [g, pagina](const QString &texto, int tag) {
        g->addWidget(Titulo(texto, tag, pagina), g->rowCount(), 0, 1, 2);
    };
    // Adds a caption and its editor as a new row; an empty caption leaves column 0 blank, as for
    // the pesetas line.
    const auto fila = [g, pagina](const QString &texto, int tag, QWidget *editor) {
        const int n = g->rowCount();
        if (!texto.isEmpty())
            g->addWidget(Etiqueta(texto, tag, pagina), n, 0);
        g->addWidget(editor, n, 1);
    };
    titulo(QStringLiteral("Condiciones de hipoteca"), 400);
    fila(QStringLiteral("Valor del inmueble"), 138, edimporte);
    fila(QStringLiteral("Importe que se solicitará"), 138, edHipoteca);
    fila(QStringLiteral("Tipo de interes"), 401, edTipo);
    fila(QStringLiteral("Años"), 141, edAnyos);
    titulo(QStringLiteral("Gastos externos"), 402);
    fila(QStringLiteral("Gastos de tasación"), 403, edTasacion);
    fila(QStringLiteral("Seguro obligatorio"), 404, edSeguro);
    fila(QStringLiteral("Cuota mensual"), 140, edCuota);
    fila(QString(), 0, lbptas);
    // A stretching empty row after the last one keeps the rows at the top.
    g->setRowStretch(g->rowCount(), 1);
    return pagina;
}

QWidget *Tfrcalculos::CrearGastos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsGastos"));
    // The two groups show the same four costs, one for the purchase, one for the loan.
    const auto grupo = [pagina](const QString &titulo, int tag, const QList<QLabel *> &valores) {
        auto *caja = new QGroupBox(titulo, pagina);
        SetTag(caja, tag);
        auto *g = new QGridLayout(caja);
        const QStringList nombres = {QStringLiteral("Gastos de notaría"), QStringLiteral("Gastos de registro"),
                                     QStringLiteral("gastos de Gestoría"),
                                     QStringLiteral("Actos Juridicos Documentados")};
        for (int i = 0; i < valores.size(); ++i) {
            // The captions are tagged 407 to 410 in both groups, since their texts are the same.
            g->addWidget(Etiqueta(nombres[i], 407 + i, caja), i, 0);
            // The labels were created on the page; reparenting them to the box matches the layout
            // they are added to.
            valores[i]->setParent(caja);
            g->addWidget(valores[i], i, 1);
        }
        return caja;
    };
    ednotariocv = Resultado(QStringLiteral("ednotariocv"), pagina);
    edregistrocv = Resultado(QStringLiteral("edregistrocv"), pagina);
    edgestioncv = Resultado(QStringLiteral("edgestioncv"), pagina);
    edAJDcv = Resultado(QStringLiteral("edAJDcv"), pagina);
    ednotario = Resultado(QStringLiteral("ednotario"), pagina);
    edregistro = Resultado(QStringLiteral("edregistro"), pagina);
    edgestion = Resultado(QStringLiteral("edgestion"), pagina);
    edAJD = Resultado(QStringLiteral("edAJD"), pagina);

    auto *v = new QVBoxLayout(pagina);
    v->addWidget(grupo(QStringLiteral("Gastos de compraventa"), 405,
                       {ednotariocv, edregistrocv, edgestioncv, edAJDcv}));
    v->addWidget(grupo(QStringLiteral("Gastos de hipoteca"), 406, {ednotario, edregistro, edgestion, edAJD}));
    v->addStretch();
    return pagina;
}

QWidget *Tfrcalculos::CrearResumen()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsResumen"));
    edHipoteca2 = Resultado(QStringLiteral("edHipoteca2"), pagina);
    edtotal_compra = Resultado(QStringLiteral("edtotal_compra"), pagina);
    edtotal_hipo = Resultado(QStringLiteral("edtotal_hipo"), pagina);
    edTasacion_copia = Resultado(QStringLiteral("edTasacion_copia"), pagina);
    edSeguro_copia = Resultado(QStringLiteral("edSeguro_copia"), pagina);
    edTotal = Resultado(QStringLiteral("edTotal"), pagina);
    edTotalFinal = Resultado(QStringLiteral("edTotalFinal"), pagina);
    edCuota_copia = Resultado(QStringLiteral("edCuota_copia"), pagina);
    lbInfo = new tkqlabelInfo(pagina);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);

    // Caption and value pairs in display order; each caption gets a tag from its row number, 412
    // to 419.
    const QList<std::pair<QString, QLabel *>> filas = {
        {QStringLiteral("Importe solicitado"), edHipoteca2},
        {QStringLiteral("Gastos de compraventa"), edtotal_compra},
        {QStringLiteral("Gastos de hipoteca"), edtotal_hipo},
        {QStringLiteral("Gastos de tasación"), edTasacion_copia},
        {QStringLiteral("Gastos de seguro"), edSeguro_copia},
        {QStringLiteral("Total gastos"), edTotal},
        {QStringLiteral("Pago total por la hipoteca"), edTotalFinal},
        {QStringLiteral("Cuota mensual"), edCuota_copia},
    };
    auto *g = new QGridLayout(pagina);
    g->addWidget(Titulo(QStringLiteral("Resumen de gastos"), 411, pagina), 0, 0, 1, 2);
    int fila = 1;
    for (const auto &[texto, valor] : filas) {
        g->addWidget(Etiqueta(texto, 411 + fila, pagina), fila, 0);
        g->addWidget(valor, fila, 1);
        ++fila;
    }
    // After the eight value rows, the notes heading and the info text span both columns at rows 9
    // and 10, and row 11 stretches.
    g->addWidget(Titulo(QStringLiteral("Notas"), 420, pagina), fila++, 0, 1, 2);
    g->addWidget(lbInfo, fila++, 0, 1, 2);
    g->setRowStretch(fila, 1);
    return pagina;
}

QWidget *Tfrcalculos::CrearHipoteca()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsHipoteca"));
    auto *enlace = new TkqwwwLabel(QStringLiteral("Mas información"), pagina);
    enlace->setObjectName(QStringLiteral("lbMasInfo"));
    SetTag(enlace, 422);
    enlace->SetLink(PortalWeb() + QStringLiteral("/hipotecas"));
    auto *dibujo = new TkqLinkLabel(pagina);
    dibujo->setObjectName(QStringLiteral("imHipoteca"));
    dibujo->setPixmap(DibujoHipoteca());
    // Clicking the drawing acts like clicking the link. With enlace as the context, the connection
    // ends when that label is destroyed.
    connect(dibujo, &TkqLinkLabel::onClick, enlace, [enlace] { enlace->Click(); });
    auto *texto = new tkqlabelInfo(QStringLiteral("Compare las ofertas de hipoteca de varias entidades y pida un "
                                                  "estudio de su préstamo, gratis y sin compromiso."),
                                   pagina);
    texto->setObjectName(QStringLiteral("lbAnuncio"));
    texto->setWordWrap(true);
    SetTag(texto, 421);

    auto *g = new QGridLayout(pagina);
    // The drawing spans the text and link rows at the left; column 1 and row 2 take the spare
    // space.
    g->addWidget(dibujo, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(texto, 0, 1);
    g->addWidget(enlace, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    return pagina;
}

void Tfrcalculos::FormCreate()
{
    // Does the base setup first, then the settings, which need the editors built in the
    // constructor.
    TfrRep_degradado::FormCreate();
    LeerPreferencias();
    const QColor color = ColorAplicacion();
    // Each page gets the application colour as its background.
    for (int i = 0; i < Tabs->count(); ++i)
        Fondo(Tabs->widget(i), color);
    lbConsulta->SetLink(PortalWeb() + QStringLiteral("/cgibin/tools/calx.php"));
}

void Tfrcalculos::LeerPreferencias()
{
    // A missing setting is 0, as an empty editor is.
    edTipo->SetValue(NumeroPreferencia(QStringLiteral("Euribor")));
    edTasacion->SetValue(NumeroPreferencia(QStringLiteral("Ptasacion")));
    edSeguro->SetValue(NumeroPreferencia(QStringLiteral("PSeguro")));
    edAnyos->SetValue(NumeroPreferencia(QStringLiteral("PAnyos")));
    // Clamps what was read, so a stored term of 30.5 shows as 30 and a negative appraisal as 0.
    AcotarEditores();
}

void Tfrcalculos::GrabarPreferencias()
{
    // The rate is only read here: the preferences and the tray program own it.
    const TDatosCuota d = Datos();
    // The values come from Datos, so what is stored is already clamped and the term is whole.
    EscribirIni(Seccion, QStringLiteral("Ptasacion"), TextoPreferencia(d.tasacion));
    EscribirIni(Seccion, QStringLiteral("PSeguro"), TextoPreferencia(d.seguro));
    EscribirIni(Seccion, QStringLiteral("PAnyos"), TextoPreferencia(d.anyos));
}

void Tfrcalculos::done(int resultado)
{
    // Writes the settings before the base done closes the dialog with resultado; accept, reject
    // and the close button all pass through here.
    EjecutarComando([this] { GrabarPreferencias(); }, lcFoundation());
    TfrRep_degradado::done(resultado);
}

TDatosCuota Tfrcalculos::Datos() const
{
    // Builds the raw inputs in the field order of TDatosCuota and clamps them.
    return AcotarDatos({edimporte->Value(), edHipoteca->Value(), edTipo->Value(), edAnyos->Value(),
                        edTasacion->Value(), edSeguro->Value()});
}

void Tfrcalculos::AcotarEditores()
{
    const TDatosCuota d = Datos();
    // Writes only editors whose value differs, so one already in range keeps its text.
    const auto poner = [](TRxCalcEdit *e, double valor) {
        if (e->Value() != valor)
            e->SetValue(valor);
    };
    poner(edimporte, d.importe);
    poner(edHipoteca, d.hipoteca);
    poner(edTipo, d.tipo);
    poner(edAnyos, d.anyos);
    poner(edTasacion, d.tasacion);
    poner(edSeguro, d.seguro);
}

void Tfrcalculos::RecalcularCuotas()
{
    // The display and the calculation both use the clamped inputs, so the copies on the summary
    // tab match what was used.
    const TDatosCuota d = Datos();
    Mostrar(d, CalcularCuotas(d));
}

void Tfrcalculos::Mostrar(const TDatosCuota &d, const TResultadoCuota &r)
{
    edCuota->setText(FormatoMoneda(r.cuota));
    edCuota_copia->setText(FormatoMoneda(r.cuota));
    // The pesetas line is shown without decimals.
    lbptas->setText(QStringLiteral("(%1 ptas)").arg(FormatoNumero(r.cuota * PesetasPorEuro, 0)));

    MostrarGastos(r.compraventa, {ednotariocv, edregistrocv, edgestioncv, edAJDcv, edtotal_compra});
    MostrarGastos(r.hipoteca, {ednotario, edregistro, edgestion, edAJD, edtotal_hipo});

    edSeguro_copia->setText(FormatoMoneda(d.seguro));
    edTasacion_copia->setText(FormatoMoneda(d.tasacion));
    edTotal->setText(FormatoMoneda(r.totalGastos));
    edTotalFinal->setText(FormatoMoneda(r.pagoTotal));

    QPalette p = lbInfo->palette();
    // Red when the loan is above 80 % of the value; exactly 80 stays black.
    p.setColor(QPalette::WindowText, r.porcentaje > 80 ? Qt::red : Qt::black);
    lbInfo->setPalette(p);
    lbInfo->SetCaption(QStringLiteral("El préstamo supone el %1 % del precio de la vivienda")
                           .arg(FormatoNumero(r.porcentaje, 2)));
    edHipoteca2->setText(FormatoMoneda(d.hipoteca));
}

void MostrarCalculadora(double precio)
{
    Tfrcalculos f;
    // The price passed in is clamped like any other input, so NaN or a negative price gives 0.
    const double valor = Acotar(precio, ImporteMaximo);
    f.edimporte->SetValue(valor);
    // The loan starts at 80 % of the value: 150000 gives 120000.
    f.edHipoteca->SetValue(0.8 * valor);
    // Setting values in code emits no textEdited, so the results are computed here; with no price,
    // they stay at 0.
    if (valor > 0)
        f.RecalcularCuotas();
    // Modal. The form lives on the stack and is destroyed when the function returns, after done
    // has saved the settings.
    f.exec();
}
