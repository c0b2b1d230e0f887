/*
 * Drives the main window over a small seeded portfolio of properties. It covers the grid and its
 * formatted cells, the filter boxes that build the grid's SQL, sorting by column title, word
 * search with F3, the property form, deletes, refreshes and the status panels. Each test gets a
 * fresh program folder and data modules plus five properties from init. ventana() shows the window
 * with property opening replaced by a recorder. Tests act through clicks and keys, then compare
 * the SQL lines and bind values last used, the codes in the grid, and the texts of boxes, panels
 * and messages.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

#include "dmgen.h"
#include "dmprv.h"
#include "kqComboBox.h"
#include "kqedit.h"
#include "frinm.h"
#include "main.h"
#include "kqsqlite.h"
#include "ukqver.h"
#include "RxKqLookupEdit.h"
#include "testutil.h"

namespace {
// A small portfolio: code, province, town, type, op, sale price, address.
void cartera()
{
    // Codes 1, 2 and 5 sit in province 39, town 54611. Codes 1, 3 and 5 have TIPO 7 and OP 0. Code
    // 4 is the only property in province 1 and the only one with a rent price instead of a sale
    // price.
    ExecSQL("insert into fminm (COD,COD_PROV,COD_POB,TIPO,OP,PRECIOVENTA,PRECIOALQUILER,DIR,FOTO,G_NHAB,SUP) values "
            "(1,39,54611,7,0,1234,null,'Calle Mayor 1',1,3,90),"
            "(2,39,54611,19,2,250000,null,'Paseo Pereda 5',2,2,70),"
            "(3,39,1,7,0,900,null,'Barrio Alto',0,1,40),"
            "(4,1,1,3,1,null,650,'Plaza Nueva 2',null,4,120),"
            "(5,39,54611,7,0,5000000,null,'Avenida Reina Victoria',0,6,300)");
}

// Reads the COD of every row the model holds, as text, in grid order.
QStringList codigos(Tfrmain &w)
{
    QStringList out;
    for (int r = 0; r < w.gridmain->model()->rowCount(); ++r)
        out << w.gridmain->Valor(r, "COD").toString();
    return out;
}

// The grid reads its own columns only.
const QString kSelect = "select COD,FOTO,COD_PROV,COD_POB,FECHA,TIPO,DIR,OP,PRECIOVENTA,PRECIOALQUILER,SUP,G_NHAB,G_NBAN "
                        "from fminm";

// Maps a field name to its grid column; tests use it to find cells and header sections.
int columna(Tfrmain &w, const QString &campo)
{
    return w.gridmain->ColumnaDeCampo(campo);
}

// Clicks the middle of the row's DIR cell. As rowClickCopiesIntoFilter shows, a single click
// copies the row's values into the filter boxes.
void clicFila(Tfrmain &w, int fila)
{
    const QRect r = w.gridmain->visualRect(w.gridmain->model()->index(fila, columna(w, "DIR")));
    QTest::mouseClick(w.gridmain->viewport(), Qt::LeftButton, {}, r.center());
}

// Clicks the filter control near its left edge, so the window reacts to a real mouse click rather
// than to a programmatic change.
void activarFiltro(Tfrmain &w)
{
    QTest::mouseClick(w.aFiltro, Qt::LeftButton, {}, QPoint(5, w.aFiltro->height() / 2));
}

// Records whether a waiting window was on screen when each message showed.
class DialogosConEspera : public ScriptedDialogs {
public:
    // Holds one entry per message, in order: true when a visible Tfresperando top-level window was
    // on screen at that moment.
    QList<bool> conEspera;
    void showMessage(const QString &text) override
    {
        bool visible = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            visible = visible || (qobject_cast<Tfresperando *>(w) && w->isVisible());
        conEspera << visible;
        // Passes the message on so that the base class still records its text.
        ScriptedDialogs::showMessage(text);
    }
};
}

// Each test opens the main window over the portfolio seeded by init and acts on it the way a user
// would.
class TstMain : public QObject {
    Q_OBJECT
    std::unique_ptr<testutil::ProgramFolder> pf;
    std::unique_ptr<Tdmgeneral> dm;
    std::unique_ptr<Tdmprovincias> prv;
    // Codes the window asked to open, with -1 for a new property, as rowClickCopiesIntoFilter
    // shows.
    QList<int> abiertos;

    // Replaces AbridorInmueble so that opening a property only records its code. The window is
    // then shown and activated, since key presses such as F3 need an active window. Failing to
    // activate only warns, and the tests that depend on it fail later.
    std::unique_ptr<Tfrmain> ventana()
    {
        auto w = std::make_unique<Tfrmain>();
        w->AbridorInmueble = [this](int c) { abiertos << c; };
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active: shortcuts will not reach it");
        return w;
    }

private Q_SLOTS:
    // The order is folder, general module, the five properties, then the provinces module. cleanup
    // destroys them in reverse.
    void init()
    {
        pf = std::make_unique<testutil::ProgramFolder>();
        dm = std::make_unique<Tdmgeneral>();
        cartera();
        prv = std::make_unique<Tdmprovincias>();
        abiertos.clear();
    }
    void cleanup()
    {
        prv.reset();
        dm.reset();
        pf.reset();
    }

    // The filter boxes start with fixed defaults while the filter itself is off. The search-again
    // action stays disabled until a search has text.
    void gridShowsNamesAndPrices()
    {
        auto w = ventana();
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Menú principal"));
        QCOMPARE(codigos(*w), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 5"));
        QCOMPARE(w->gridmain->TextoCelda(0, columna(*w, "COD_PROV")), QString("Cantabria"));
        QCOMPARE(w->gridmain->TextoCelda(0, columna(*w, "COD_POB")), QString("Santander"));
        QCOMPARE(w->gridmain->TextoCelda(2, columna(*w, "COD_POB")), QString("Alfoz de Lloredo"));
        QCOMPARE(w->gridmain->TextoCelda(3, columna(*w, "COD_POB")), QString::fromUtf8("Alegría-Dulantzi"));
        QCOMPARE(w->gridmain->TextoCelda(1, columna(*w, "TIPO")), QString("Piso"));
        QCOMPARE(w->gridmain->TextoCelda(1, columna(*w, "OP")), QString("Venta"));
        QCOMPARE(w->gridmain->TextoCelda(0, columna(*w, "PRECIOVENTA")), QString::fromUtf8("1.234,00 €"));
        QCOMPARE(w->gridmain->TextoCelda(3, columna(*w, "PRECIOALQUILER")), QString::fromUtf8("650,00 €"));
        QCOMPARE(w->edPRECIO->currentText(), QString("1000000"));
        QCOMPARE(w->edOP->currentText(), QString("(NO definido)"));
        QCOMPARE(w->edTIPO->currentText(), QString("Adosado"));
        QVERIFY(!w->aFiltro->isChecked());
        QVERIFY(!w->aBusqueda->isEnabled());
    }

    // Each row names a setup, the SQL lines and bind values the window must build, and the codes
    // the grid must list. A cleared province gives the literal "cod_prov=0" with no bind value, so
    // no row matches. A cleared town just drops its condition. Worked example: the start-up
    // defaults bind 39, 54611, 7, 0 and 1000000, and only code 1 passes, since code 5 costs
    // 5000000.
    void statement_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("filter off") << "off" << QStringList({kSelect}) << QVariantList() << QStringList({"1", "2", "3", "4", "5"});
        QTest::newRow("filter off ignores controls") << "off+controls" << QStringList({kSelect}) << QVariantList()
                                                     << QStringList({"1", "2", "3", "4", "5"});
        QTest::newRow("start-up defaults") << "on"
                                           << QStringList({kSelect, "where cod_prov=?", "and cod_pob=?", "and tipo=?",
                                                           "and op=?", "and precioventa<=?"})
                                           << QVariantList({39, 54611, 7, 0, 1000000.0}) << QStringList({"1"});
        QTest::newRow("province cleared") << "on+noprov"
                                          << QStringList({kSelect, "where cod_prov=0", "and tipo=?", "and op=?",
                                                          "and precioventa<=?"})
                                          << QVariantList({7, 0, 1000000.0}) << QStringList();
        QTest::newRow("cheaper, any town") << "on+1000"
                                           << QStringList({kSelect, "where cod_prov=?", "and tipo=?", "and op=?",
                                                           "and precioventa<=?"})
                                           << QVariantList({39, 7, 0, 1000.0}) << QStringList({"3"});
        QTest::newRow("empty portfolio") << "on+empty"
                                         << QStringList({kSelect, "where cod_prov=?", "and cod_pob=?", "and tipo=?",
                                                         "and op=?", "and precioventa<=?"})
                                         << QVariantList({39, 54611, 7, 0, 1000000.0}) << QStringList();
    }

    // Setup keys combine. "empty" deletes every property before the window opens. "off+controls"
    // changes type and operation but leaves the filter off, which must not change the statement.
    // "1000" clears the town and picks the first price entry, which the bound value shows is 1000.
    void statement()
    {
        QFETCH(QString, setup);
        if (setup.contains("empty")) {
            ExecSQL("delete from fminm");
        }
        auto w = ventana();
        if (setup == "off+controls") {
            w->edTIPO->SetCodigo(19);
            w->edOP->SetCodigo(2);
        }
        if (setup.contains("noprov"))
            w->edCOD_PROV->SetValor("");
        if (setup.contains("1000")) {
            w->edCOD_POB->SetValor("");
            w->edPRECIO->setCurrentIndex(0);
        }
        if (setup.startsWith("on"))
            QTest::mouseClick(w->aFiltro, Qt::LeftButton, {}, QPoint(5, w->aFiltro->height() / 2));
        QVariantList values;
        QTEST(w->SentenciaRejilla(&values), "lines");
        QTEST(values, "values");
        QTEST(codigos(*w), "rows");
        QFETCH(QStringList, rows);
        // The record-count panel must agree with the number of rows listed.
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: %1").arg(rows.size()));
        QFETCH(QStringList, lines);
        // UltimaSentencia must equal what SentenciaRejilla builds, which shows the grid ran that
        // statement.
        QCOMPARE(w->UltimaSentencia(), lines);
    }

    // Clicks on one column title cycle through ascending, descending, and back to no order at all.
    // Across every refresh, the current property stays code 2.
    void titleClicksCycleOrder()
    {
        auto w = ventana();
        auto *header = w->gridmain->horizontalHeader();
        const int col = columna(*w, "COD_PROV");
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        auto click = [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2)); };
        w->gridmain->SetFilaActual(1);   // property 2 stays current across refreshes
        click();
        QCOMPARE(w->UltimaSentencia().last(), QString("order by COD_PROV asc"));
        // Ascending by province puts code 4 (province 1) first; descending puts it last.
        QCOMPARE(codigos(*w).first(), QString("4"));
        QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 2);
        click();
        QCOMPARE(w->UltimaSentencia().last(), QString("order by COD_PROV desc"));
        QCOMPARE(codigos(*w).last(), QString("4"));
        click();
        QCOMPARE(w->UltimaSentencia(), QStringList({kSelect}));
        QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 2);
    }

    // A single click copies row 2's type, operation and province into the filter without
    // requerying. A double click asks to open code 2, and "Nuevo" asks for -1.
    void rowClickCopiesIntoFilter()
    {
        auto w = ventana();
        const QRect r = w->gridmain->visualRect(w->gridmain->model()->index(1, columna(*w, "DIR")));
        QTest::mouseClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->edOP->currentText(), QString("Venta"));
        QCOMPARE(w->edTIPO->currentText(), QString("Piso"));
        QCOMPARE(w->edCOD_PROV->GetValor(), QString("39"));
        QCOMPARE(codigos(*w).size(), 5);   // no refresh

        QTest::mouseDClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(abiertos, QList<int>({2}));
        w->aInm_Nuevo->trigger();
        QCOMPARE(abiertos, QList<int>({2, -1}));
    }

    void wordSearch()
    {
        // Code 4's address is changed so that two properties, 1 and 4, contain both words.
        ExecSQL("update fminm set DIR='Calle Mayor 9' where COD=4");
        auto w = ventana();
        int dialogs = 0;
        auto buscar = [&](const QString &textoBuscado) {
            // The search dialog is modal, so a zero-delay timer fills it in and confirms it once
            // aBuscarInmuebleExecute's dialog is running.
            QTimer::singleShot(0, [&, textoBuscado] {
                auto *dlg = w->findChild<TfrBusquedaavanzada *>();
                QVERIFY(dlg);
                QTest::keyClicks(dlg->edBuscar, textoBuscado);
                QTest::mouseClick(dlg->findChild<QPushButton *>("btok"), Qt::LeftButton);
                ++dialogs;
            });
            w->aBuscarInmuebleExecute();
            w->activateWindow();   // the window manager's part once the dialog is gone
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        };
        // Two words with two blanks between them: every word must be in the description.
        buscar("calle  mayor");
        QCOMPARE(dialogs, 1);
        QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 1);
        // A found property is announced by a message that contains its address.
        QVERIFY(pf->dialogs->shown.last().text.contains("Calle Mayor 1"));
        QVERIFY(w->aBusqueda->isEnabled());
        // F3 goes on from the next row.
        QTest::keyClick(w->gridmain, Qt::Key_F3);
        QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 4);
        // No further match: the search text is dropped and F3 is disabled.
        const int shown = pf->dialogs->shown.size();
        QTest::keyClick(w->gridmain, Qt::Key_F3);
        QVERIFY(!w->aBusqueda->isEnabled());
        QCOMPARE(w->TextoBusqueda(), QString());
        QCOMPARE(pf->dialogs->shown.size(), shown);
        QCOMPARE(w->gridmain->FilaActual(), 4);
        QTest::keyClick(w->gridmain, Qt::Key_F3);   // does nothing now
        QCOMPARE(w->gridmain->FilaActual(), 4);
        // An accented capital only matches itself.
        buscar(QString::fromUtf8("ALEGRÍA"));
        QCOMPARE(w->TextoBusqueda(), QString());
    }

    // "Nuevo inmueble" opens the real property form; its save shows in the grid.
    void newPropertyThroughTheForm()
    {
        auto w = std::make_unique<Tfrmain>();
        w->show();
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto *f = qobject_cast<TfrInmueble *>(QApplication::activeModalWidget());
            QVERIFY(f);
            auto *dir = f->findChild<QLineEdit *>("DIR");
            QVERIFY(dir);
            QTest::keyClicks(dir, "plaza del ayuntamiento 3");
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
            visto = true;
        });
        w->aInm_Nuevo->trigger();
        QVERIFY(visto);
        QCOMPARE(codigos(*w), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(w->gridmain->Valor(5, "DIR").toString(), QString("Plaza Del Ayuntamiento 3"));
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 6"));
    }

    // A property added through the form in a province that had none: a
    // click on its row shows its province and town in the filter boxes,
    // and the filter lists what the boxes show.
    void filterShowsWhatItApplies()
    {
        // Province 5 and its town 7 are new, and no property uses them yet.
        ExecSQL("insert into provincias values ('ES',5,'Ávila')");
        ExecSQL("insert into pueblos values ('ES',5,7,'Arévalo')");
        auto w = std::make_unique<Tfrmain>();   // with the real property form
        w->show();
        bool grabado = false;
        QTimer::singleShot(0, [&] {
            auto *f = qobject_cast<TfrInmueble *>(QApplication::activeModalWidget());
            QVERIFY(f);
            auto *prov = f->findChild<TRxKqLookupEdit *>("COD_PROV");
            auto *pob = f->findChild<TRxKqLookupEdit *>("COD_POB");
            QVERIFY(prov && pob);
            prov->setFocus();
            QTRY_VERIFY(prov->hasFocus());
            prov->lineEdit()->selectAll();
            // Types over the selected province text. Moving focus to the town box then leaves
            // "Arévalo" as its first entry.
            QTest::keyClicks(prov->lineEdit(), QString::fromUtf8("Áv"));
            pob->setFocus();   // leaving the province narrows the towns
            QTRY_VERIFY(pob->hasFocus());
            pob->showPopup();
            QCOMPARE(pob->findText(QString::fromUtf8("Arévalo")), 0);
            QTest::keyClick(pob->view(), Qt::Key_Return);
            QCOMPARE(pob->currentText(), QString::fromUtf8("Arévalo"));
            QTest::keyClicks(f->findChild<QLineEdit *>("DIR"), "calle de la muralla");
            auto *precio = f->findChild<QLineEdit *>("PRECIOVENTA");
            precio->setFocus();
            precio->selectAll();
            QTest::keyClicks(precio, "90000");
            QTest::mouseClick(f->TBXButton1, Qt::LeftButton);
            grabado = true;
        });
        w->aInm_Nuevo->trigger();
        QVERIFY(grabado);
        QCOMPARE(codigos(*w).last(), QString("6"));
        QCOMPARE(w->gridmain->Valor(5, "COD_PROV").toInt(), 5);

        const QRect r = w->gridmain->visualRect(w->gridmain->model()->index(5, columna(*w, "DIR")));
        QTest::mouseClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->edCOD_PROV->currentText(), QString::fromUtf8("Ávila"));
        QCOMPARE(w->edCOD_POB->currentText(), QString::fromUtf8("Arévalo"));
        // Turning the filter on must list only code 6, and FiltroActual must hold the keys 5 and 7
        // as text.
        QTest::mouseClick(w->aFiltro, Qt::LeftButton, {}, QPoint(5, w->aFiltro->height() / 2));
        QCOMPARE(codigos(*w), QStringList({"6"}));
        QCOMPARE(w->FiltroActual().Provincia, QString("5"));
        QCOMPARE(w->FiltroActual().Pueblo, QString("7"));
    }

    // The filter lists follow the portfolio after every change the window
    // makes or is told of; a key that no list holds is shown as it is.
    void filterListsFollowThePortfolio_data()
    {
        // A delete or a refresh rebuilds the province list from the properties. Province 77 has no
        // name, so the list stays as it was, and the box shows the key "77" as it is.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("provinces");
        QTest::addColumn<QString>("shown");   // province box after a click on the last row
        QTest::addColumn<QStringList>("filtered");

        QTest::newRow("delete command") << "delete 4" << QStringList{"Cantabria"} << "Cantabria"
                                        << QStringList{"1"};
        QTest::newRow("refresh command") << "add 6 in 5" << QStringList{"Araba/Álava", QString::fromUtf8("Ávila"), "Cantabria"}
                                         << QString::fromUtf8("Ávila") << QStringList{"6"};
        QTest::newRow("province without a name") << "add 6 in 77" << QStringList{"Araba/Álava", "Cantabria"}
                                                 << "77" << QStringList{"6"};
    }

    void filterListsFollowThePortfolio()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, provinces);
        ExecSQL("insert into provincias values ('ES',5,'Ávila')");
        ExecSQL("insert into pueblos values ('ES',5,7,'Arévalo')");
        auto w = ventana();
        if (change == "delete 4") {
            w->gridmain->SetFilaActual(3);
            // The scripted dialogs answer Yes to the delete confirmation.
            pf->dialogs->answers = {mbYes};
            w->aInm_Borrar->trigger();
        } else {
            ExecSQL(QString("insert into fminm (COD,COD_PROV,COD_POB,TIPO,OP,PRECIOVENTA,DIR) values (6,%1,7,7,0,1000,'Ronda')")
                        .arg(change.section(' ', -1)));
            w->aActualizaDatos->trigger();
        }
        QStringList lista;
        for (int i = 0; i < w->edCOD_PROV->count(); ++i)
            lista << w->edCOD_PROV->itemText(i);
        QCOMPARE(lista, provinces);

        const int ultima = w->gridmain->model()->rowCount() - 1;
        const QRect r = w->gridmain->visualRect(w->gridmain->model()->index(ultima, columna(*w, "DIR")));
        QTest::mouseClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QTEST(w->edCOD_PROV->currentText(), "shown");
        QTest::mouseClick(w->aFiltro, Qt::LeftButton, {}, QPoint(5, w->aFiltro->height() / 2));
        QTEST(codigos(*w), "filtered");
    }

    // A sort keeps the columns the user scrolled to in view.
    void sortKeepsTheHorizontalPosition()
    {
        auto w = ventana();
        w->gridmain->SetFilaActual(1);
        QScrollBar *barra = w->gridmain->horizontalScrollBar();
        // The grid must be wider than its view, or there is no position to keep.
        QVERIFY(barra->maximum() > 0);
        barra->setValue(barra->maximum());
        const int antes = barra->value();
        auto *header = w->gridmain->horizontalHeader();
        const int col = columna(*w, "G_NBAN");
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        // Two clicks on the same title, ascending then descending. Each must leave the scroll
        // position and the current property as they were.
        for (const char *orden : {"order by G_NBAN asc", "order by G_NBAN desc"}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            QCOMPARE(w->UltimaSentencia().last(), QString(orden));
            QCOMPARE(barra->value(), antes);
            QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 2);
        }
    }

    // At the window's first size every entry of the filter's lists fits its
    // box, also with the larger font some desktops use.
    void filterValuesFitTheirBoxes_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("default font") << 0;
        QTest::newRow("larger font") << 12;
    }
    void filterValuesFitTheirBoxes()
    {
        QFETCH(int, points);
        const QFont antes = QApplication::font();
        // The guard restores the application font even when a check fails early.
        auto restaurar = qScopeGuard([&] { QApplication::setFont(antes); });
        if (points > 0) {
            QFont f = antes;
            f.setPointSize(points);
            QApplication::setFont(f);
        }
        auto w = ventana();
        // The first width of 700 pixels is only checked at the default font.
        if (points == 0)
            QCOMPARE(w->width(), 700);
        for (QComboBox *c : {static_cast<QComboBox *>(w->edOP), static_cast<QComboBox *>(w->edTIPO), w->edPRECIO}) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = c->hasFrame();
            // Asks the style for the combo box's edit field, the area inside its frame and arrow.
            // Every item's text width must fit in it.
            const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            for (int i = 0; i < c->count(); ++i)
                QVERIFY2(c->fontMetrics().horizontalAdvance(c->itemText(i)) <= campo.width(),
                         qPrintable(QString("%1: \"%2\" in %3 pixels").arg(c->objectName(), c->itemText(i)).arg(campo.width())));
        }
    }

    // More rows than the grid reads at a time: the count, the last rows and
    // the return to the current property all hold past the first block.
    void countIsExactPastOneScreen()
    {
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.exec("begin");
        // 600 extra rows plus the five seeded ones make 605.
        for (int i = 100; i < 700; ++i)
            q.exec(QString("insert into fminm (COD, COD_PROV, COD_POB, DIR) values (%1, 39, 54611, 'x')").arg(i));
        q.exec("commit");
        auto w = ventana();
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 605"));
        QCOMPARE(w->gridmain->model()->rowCount(), 605);
        QCOMPARE(w->gridmain->Valor(604, "COD").toInt(), 699);
        // Five seeded rows come first, then codes from 100 onward, so any row r from 5 up holds
        // code r + 95. For example, row 300 holds 395.
        QCOMPARE(w->gridmain->Valor(300, "COD").toInt(), 395);
        w->gridmain->SetFilaActual(520);
        w->aActualizaDatos->trigger();
        // After a refresh, row 520 is current again and still holds code 615.
        QCOMPARE(w->gridmain->FilaActual(), 520);
        QCOMPARE(w->gridmain->Valor(520, "COD").toInt(), 615);
        // Sorted the other way the same property is found at its new place.
        w->CampoOrden = "COD";
        w->ModoOrden = moDescendente;
        w->aActualizaDatos->trigger();
        QCOMPARE(w->gridmain->Valor(0, "COD").toInt(), 699);
        // In descending order codes 699 down to 100 fill rows 0 to 599, so code 615 sits at row
        // 699 − 615 = 84.
        QCOMPARE(w->gridmain->FilaActual(), 84);
        QCOMPARE(w->gridmain->Valor(84, "COD").toInt(), 615);
    }

    // Rows written by another program while the window is open are counted
    // and shown at the next refresh, and rows it deletes are gone.
    void countFollowsOtherConnections()
    {
        auto w = ventana();
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 5"));
        const QString otra = "otro-programa";
        {
            // A second connection to the same file stands in for the other program. The scope ends
            // its QSqlDatabase copy before removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", otra);
            db.setDatabaseName(pf->database());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("begin"));
            for (int i = 100; i < 400; ++i)
                QVERIFY(q.exec(QString("insert into fminm (COD, COD_PROV, COD_POB, DIR) values (%1, 39, 54611, 'x')").arg(i)));
            QVERIFY(q.exec("commit"));
        }
        w->aActualizaDatos->trigger();
        // 300 new rows plus the five seeded ones make 305, the last with code 399. After codes 200
        // and up are deleted, 105 remain, the last with code 199.
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 305"));
        QCOMPARE(w->gridmain->model()->rowCount(), 305);
        QCOMPARE(w->gridmain->Valor(304, "COD").toInt(), 399);
        {
            QSqlQuery q(QSqlDatabase::database(otra));
            QVERIFY(q.exec("delete from fminm where COD >= 200"));
        }
        QSqlDatabase::removeDatabase(otra);
        w->aActualizaDatos->trigger();
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 105"));
        QCOMPARE(w->gridmain->Valor(104, "COD").toInt(), 199);
    }

    // The titles and the row indicator keep their fixed sizes whatever the
    // number of rows, and the first row sits right under the titles.
    void gridGeometry_data()
    {
        QTest::addColumn<int>("filas");
        QTest::newRow("no rows") << 0;
        QTest::newRow("a few rows") << 5;
        QTest::newRow("past one screen") << 605;
    }
    void gridGeometry()
    {
        QFETCH(int, filas);
        QSqlQuery q(QSqlDatabase::database("beta"));
        // With 0 rows the seeded five are deleted and the loop runs from 100 to 95, inserting
        // nothing. With 5 rows it inserts none. With 605 rows it inserts 600.
        if (filas == 0)
            QVERIFY(q.exec("delete from fminm"));
        q.exec("begin");
        for (int i = 100; i < 100 + filas - 5; ++i)
            q.exec(QString("insert into fminm (COD, COD_PROV, COD_POB, DIR) values (%1, 39, 54611, 'x')").arg(i));
        q.exec("commit");
        auto w = ventana();
        TkqDBGRID *g = w->gridmain;
        QCOMPARE(g->model()->rowCount(), filas);
        // A row is the font's height plus 4 pixels, and the title row is one pixel taller.
        const int alto = g->fontMetrics().height() + 4;
        QCOMPARE(g->verticalHeader()->width(), 11);
        QCOMPARE(g->horizontalHeader()->height(), alto + 1);
        QCOMPARE(g->viewport()->geometry().left(), g->verticalHeader()->geometry().right() + 1);
        QCOMPARE(g->viewport()->geometry().top(), g->horizontalHeader()->geometry().bottom() + 1);
        QVERIFY(g->horizontalHeader()->isVisible());
        QVERIFY(g->verticalHeader()->isVisible());
        if (filas > 0) {
            const QRect celda = g->visualRect(g->model()->index(0, 0));
            QCOMPARE(celda.top(), 0);
            QCOMPARE(g->rowHeight(0), alto);
        }
        // The vertical scroll bar moves one row per step, so its maximum is the number of rows
        // beyond one full view, never below zero.
        const int visibles = g->viewport()->height() / alto;
        QCOMPARE(g->verticalScrollBar()->maximum(), qMax(filas - visibles, 0));
    }

    // Filtered past one screen: the rows, read on in code order or after a
    // jump to the end, are the filter's, each once, and the current
    // property is found again after a refresh.
    void filteredRowsPastOneScreen_data()
    {
        QTest::addColumn<bool>("jump");
        QTest::newRow("read on") << false;
        QTest::newRow("jump to the end") << true;
    }

    void filteredRowsPastOneScreen()
    {
        QFETCH(bool, jump);
        QSqlQuery q(QSqlDatabase::database("beta"));
        q.exec("begin");
        QStringList esperados{"1"};
        for (int i = 100; i < 700; ++i) {
            // Even codes get TIPO 7 and odd codes TIPO 3. Under the start-up filter, the 300 even
            // codes plus seeded code 1 pass, giving 301 rows.
            q.exec(QString("insert into fminm (COD, COD_PROV, COD_POB, TIPO, OP, PRECIOVENTA, DIR) "
                           "values (%1, 39, 54611, %2, 0, 1000, 'x')").arg(i).arg(i % 2 ? 3 : 7));
            if (i % 2 == 0)
                esperados << QString::number(i);
        }
        q.exec("commit");
        auto w = ventana();
        QTest::mouseClick(w->aFiltro, Qt::LeftButton, {}, QPoint(5, w->aFiltro->height() / 2));
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 301"));
        if (jump)
            QCOMPARE(w->gridmain->Valor(300, "COD").toInt(), 698);
        QCOMPARE(codigos(*w), esperados);
        w->gridmain->SetFilaActual(290);
        w->aActualizaDatos->trigger();
        // Row 0 holds code 1, then row k holds code 98 + 2k, so row 290 holds 678.
        QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), 678);
        QCOMPARE(w->gridmain->FilaActual(), 290);
    }

    // The search reads the rows as the grid shows them; when the data have
    // changed since, the match is placed by its code, or skipped when the
    // grid does not show it.
    void searchFollowsTheGrid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QList<int>>("found");   // codes, one per search; 0: none left

        // The found column gives the code each search step must land on, or 0 when none is left.
        // With descending order the rows are 5, 4, 3, 2, 1, so the matches are 4, then 1. The
        // deleted code 2 and the unshown code 6 are never found.
        QTest::newRow("in the grid's order") << "sort desc" << "calle mayor" << QList<int>{4, 1, 0};
        QTest::newRow("row deleted since") << "delete 2" << "barrio alto" << QList<int>{3, 0};
        QTest::newRow("row added since") << "add 6" << "nueva" << QList<int>{4, 0};
    }

    void searchFollowsTheGrid()
    {
        QFETCH(QString, change);
        QFETCH(QString, words);
        QFETCH(QList<int>, found);
        if (change == "sort desc")
            ExecSQL("update fminm set DIR='Calle Mayor 9' where COD=4");
        auto w = ventana();
        if (change == "sort desc") {
            w->CampoOrden = "COD";
            w->ModoOrden = moDescendente;
            // Re-reads in the new order before any data change. Later changes happen behind the
            // grid's back.
            w->RefrescarRejilla();
        }
        if (change == "delete 2")
            ExecSQL("delete from fminm where COD=2");
        if (change == "add 6")
            ExecSQL("insert into fminm (COD,COD_PROV,COD_POB,TIPO,OP,DIR) values (6,39,54611,7,0,'Ronda Nueva')");
        w->gridmain->SetFilaActual(0);
        w->SetTextoBusqueda(words);
        for (int i = 0; i < found.size(); ++i) {
            const qsizetype mensajes = pf->dialogs->shown.size();
            if (i == 0)
                w->aBusquedaExecute();   // from the row after the first, as F3 does
            else
                QTest::keyClick(w->gridmain, Qt::Key_F3);
            if (found[i] == 0) {
                QCOMPARE(w->TextoBusqueda(), QString());
                QCOMPARE(pf->dialogs->shown.size(), mensajes);
            } else {
                QCOMPARE(w->gridmain->Valor(w->gridmain->FilaActual(), "COD").toInt(), found[i]);
                // Each match shows exactly one message; running out of matches shows none.
                QCOMPARE(pf->dialogs->shown.size(), mensajes + 1);
            }
        }
    }

    // Menu and tool-bar hints never replace the status bar's panels.
    void hintsStayOffTheStatusBar_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tool-bar hover") << "action";
        QTest::newRow("status tip event") << "event";
    }

    void hintsStayOffTheStatusBar()
    {
        QFETCH(QString, how);
        auto w = ventana();
        if (how == "action") {
            // Sends the action's status tip to the tool bar, and passes only if a status tip was
            // sent.
            QVERIFY(w->aBuscarInmueble->showStatusText(w->pnPrincipal));
        } else {
            QStatusTipEvent tip(QStringLiteral("Estado de filtro"));
            QApplication::sendEvent(w.get(), &tip);
        }
        // No temporary message may appear, and the three panels must keep the site, the version
        // and the record count.
        QCOMPARE(w->statusBar()->currentMessage(), QString());
        for (QLabel *panel : w->status)
            QVERIFY(panel->isVisible());
        QCOMPARE(w->status[0]->text(), SitioWeb());
        QCOMPARE(w->status[1]->text(), VersionAplicacion());
        QCOMPARE(w->status[2]->text(), QString::fromUtf8("Número de registro: 5"));
    }

    // A place key that the filter's lists lack (no property uses it) is
    // shown by its name, and the filter applies exactly that place.
    void filterNamesKeysItsListsLack_data()
    {
        // With no properties, the boxes still show the start-up keys 39 and 54611 by name. After
        // the last property of province 1 is deleted, the boxes keep the names a row click copied
        // into them, even though the list no longer has that province.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QVariantList>("applied");
        QTest::newRow("new installation") << "empty" << QStringList{"Cantabria", "Santander"} << QVariantList{39, 54611};
        QTest::newRow("last property of a province deleted")
            << "delete 4" << QStringList{QString::fromUtf8("Araba/Álava"), QString::fromUtf8("Alegría-Dulantzi")}
            << QVariantList{1, 1};
    }
    void filterNamesKeysItsListsLack()
    {
        QFETCH(QString, setup);
        if (setup == "empty")
            ExecSQL("delete from fminm");
        auto w = ventana();
        if (setup == "delete 4") {
            clicFila(*w, 3);
            pf->dialogs->answers = {mbYes};
            w->aInm_Borrar->trigger();
            QCOMPARE(w->edCOD_PROV->count(), 1);
        }
        QTEST((QStringList{w->edCOD_PROV->currentText(), w->edCOD_POB->currentText()}), "shown");
        activarFiltro(*w);
        QVariantList valores;
        const QStringList lineas = w->SentenciaRejilla(&valores);
        QCOMPARE(lineas.mid(1, 2), (QStringList{"where cod_prov=?", "and cod_pob=?"}));
        QFETCH(QVariantList, applied);
        QCOMPARE(valores.mid(0, 2), applied);
        // No property has those keys, so the grid is empty.
        QCOMPARE(codigos(*w), QStringList());
    }

    // A province typed over another, then "Actualizar datos" from the tool
    // bar: the town box follows the province as a choice from its list does.
    void typedProvinceThenRefresh()
    {
        ExecSQL("insert into provincias values ('ES',5,'Ávila')");
        // Town 54611 also exists in province 5, as Arévalo, so a town key left over from the other
        // province would still name a real town.
        ExecSQL("insert into pueblos values ('ES',5,54611,'Arévalo')");
        ExecSQL("insert into fminm (COD,COD_PROV,COD_POB,TIPO,OP,PRECIOVENTA,DIR) values (6,5,54611,7,0,1000,'Ronda')");
        auto w = ventana();
        clicFila(*w, 5);
        QCOMPARE(w->edCOD_POB->currentText(), QString::fromUtf8("Arévalo"));
        w->edCOD_PROV->setFocus();
        QTRY_VERIFY(w->edCOD_PROV->hasFocus());
        w->edCOD_PROV->lineEdit()->selectAll();
        QTest::keyClicks(w->edCOD_PROV->lineEdit(), "Cantabria");
        // Clicks the tool-bar button itself rather than triggering the action.
        QTest::mouseClick(w->pnPrincipal->widgetForAction(w->aActualizaDatos), Qt::LeftButton);
        QCOMPARE(w->edCOD_PROV->currentText(), QString("Cantabria"));
        // The town box moves to Alfoz de Lloredo, key 1, and the filter then finds only code 3.
        QCOMPARE(w->edCOD_POB->currentText(), QString("Alfoz de Lloredo"));
        QCOMPARE(w->FiltroActual().Pueblo, QString("1"));
        activarFiltro(*w);
        QCOMPARE(codigos(*w), QStringList({"3"}));
    }

    // Another program holds the database: the grid says so in the suite's words.
    void busyDatabaseIsSaid()
    {
        auto w = ventana();
        // A 200 ms busy timeout makes the blocked read give up quickly.
        QVERIFY(QSqlQuery(QSqlDatabase::database("beta")).exec("pragma busy_timeout = 200"));
        const QString otro = "otro-programa";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", otro);
            db.setDatabaseName(pf->database());
            QVERIFY(db.open());
            // The exclusive transaction locks the file while the filter click makes the window
            // read.
            QVERIFY(QSqlQuery(db).exec("begin exclusive"));
            activarFiltro(*w);
            QVERIFY(QSqlQuery(db).exec("rollback"));
            db.close();
        }
        QSqlDatabase::removeDatabase(otro);
        // Exactly one message, built by TextoBaseOcupada around the text the grid passes.
        QCOMPARE(pf->dialogs->texts(), QStringList{TextoBaseOcupada("No se pueden leer los inmuebles")});
    }

    // The waiting window shows its whole text and bar in its fixed size.
    void waitingWindowShowsItsText()
    {
        Tfresperando e;
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QCOMPARE(e.size(), QSize(240, 61));
        auto *texto = e.findChild<QLabel *>();
        QVERIFY(texto);
        QVERIFY2(e.rect().contains(texto->geometry()) && e.rect().contains(e.barra->geometry()),
                 qPrintable(QString("text %1,%2 %3x%4, bar top %5")
                                .arg(texto->x()).arg(texto->y()).arg(texto->width()).arg(texto->height())
                                .arg(e.barra->y())));
        // heightForWidth gives the height the label's wrapped text needs at its width, and the
        // label must be at least that tall.
        QVERIFY2(texto->height() >= texto->heightForWidth(texto->width()),
                 qPrintable(QString("%1 pixels for %2").arg(texto->height()).arg(texto->heightForWidth(texto->width()))));
        QVERIFY(texto->geometry().bottom() < e.barra->geometry().top());
    }

    // A property deleted elsewhere since the grid was read: the waiting
    // window is gone before the message says so.
    void deletedPropertyIsSaidWithoutTheWaitingWindow()
    {
        auto dialogos = std::make_shared<DialogosConEspera>();
        // Installs the recording dialog service for this test; the guard puts the folder's service
        // back.
        DialogService::setInstance(dialogos);
        auto restaurar = qScopeGuard([&] { DialogService::setInstance(pf->dialogs); });
        auto w = std::make_unique<Tfrmain>();   // with the real property form
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The row is deleted after the grid read it, so row 1 still shows code 2.
        ExecSQL("delete from fminm where COD=2");
        const QRect r = w->gridmain->visualRect(w->gridmain->model()->index(1, columna(*w, "COD")));
        QTest::mouseClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w->gridmain->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(dialogos->texts(), QStringList{QString::fromUtf8("El inmueble nº 2 no existe.")});
        // The single message must appear while no waiting window is visible.
        QCOMPARE(dialogos->conEspera, QList<bool>{false});
        QVERIFY(!w->findChild<Tfresperando *>());
    }

    void askBeforeLeaving_data()
    {
        QTest::addColumn<QString>("askOut");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("questions");
        QTest::newRow("no question") << "N" << QList<int>{} << true << 0;
        QTest::newRow("yes") << "S" << QList<int>{mbYes} << true << 1;
        QTest::newRow("no") << "S" << QList<int>{mbNo} << false << 1;
    }

    void askBeforeLeaving()
    {
        QFETCH(QString, askOut);
        QFETCH(QList<int>, answers);
        pf->set("Preferencias", "AskOut", askOut);   // written as the preferences spell it
        auto w = ventana();
        pf->dialogs->answers = answers;
        // close() returns false when the answer is No, and the window stays open.
        QTEST(w->close(), "closed");
        QTEST(int(pf->dialogs->shown.size()), "questions");
        if (!pf->dialogs->shown.isEmpty())
            QCOMPARE(pf->dialogs->shown[0].text, QString("Desea salir de la aplicacion"));
    }
};

QTEST_MAIN(TstMain)
#include "tst_main.moc"
