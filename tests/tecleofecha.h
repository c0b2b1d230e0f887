#pragma once
// A date box driven as users drive it: the mouse leaves the box in one of
// the states users leave it in (all selected, the day double-clicked, the
// cursor put by a click, emptied), the keys are typed one by one into the
// widget that has the focus, and the calendar is opened and picked from
// with the mouse. The typing sequences start from a box showing 29/12/2026.
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "kqfecha.h"

namespace tecleofecha {

enum class Inicio {
    SinTocar,       // a click into the box, nothing typed
    CtrlA,          // a click into the box, then Ctrl+A
    DobleClicDia,   // a double click on the day
    ClicAlFinal,    // a click right of the text puts the cursor at its end
    Vaciada,        // Ctrl+A, Backspace
    Secciones,      // the month double-clicked and typed over, then the year
};

struct Caso {
    const char *nombre;
    Inicio inicio;
    QString teclas;     // '\b' is Backspace; for Secciones, "month|year"
    QString mostrado;   // the box's text at the click on the save button
    QDate fecha;        // the date stored; invalid: refused, or no date when the box is empty
};

inline const QDate kInicial(2026, 12, 29);
inline const QString kInicialTexto = QStringLiteral("29/12/2026");

inline QList<Caso> Casos()
{
    const int hoy = QDate::currentDate().year();
    const auto ano = [hoy](int dosCifras) { return AnoDeDosCifras(dosCifras, hoy); };
    const QString borrarTodo(10, u'\b');
    const QString borrarAno(4, u'\b');
    return {
        {"sin tocar", Inicio::SinTocar, QString(), kInicialTexto, kInicial},
        {"Ctrl+A, 25/03/19", Inicio::CtrlA, "25/03/19", "25/03/19", QDate(ano(19), 3, 25)},
        {"Ctrl+A, 7/5/2020", Inicio::CtrlA, "7/5/2020", "7/5/2020", QDate(2020, 5, 7)},
        {"Ctrl+A, 1/1/05", Inicio::CtrlA, "1/1/05", "1/1/05", QDate(ano(5), 1, 1)},
        {"Ctrl+A, 15-8-2021", Inicio::CtrlA, "15-8-2021", "15-8-2021", QDate(2021, 8, 15)},
        {"Ctrl+A, 15.08.21", Inicio::CtrlA, "15.08.21", "15.08.21", QDate(ano(21), 8, 15)},
        {"Ctrl+A, 31/02/2026: no es fecha", Inicio::CtrlA, "31/02/2026", "31/02/2026", QDate()},
        {"Ctrl+A, 14/01/1: no es fecha", Inicio::CtrlA, "14/01/1", "14/01/1", QDate()},
        {"día, 7/5/2020", Inicio::DobleClicDia, "7/5/2020", "7/5/2020", QDate(2020, 5, 7)},
        {"día, 25/03/19", Inicio::DobleClicDia, "25/03/19", "25/03/19", QDate(ano(19), 3, 25)},
        {"día, 3", Inicio::DobleClicDia, "3", "3/12/2026", QDate(2026, 12, 3)},
        {"mes y año, 02 y 2024", Inicio::Secciones, "02|2024", "29/02/2024", QDate(2024, 2, 29)},
        {"clic al final, año 2024", Inicio::ClicAlFinal, borrarAno + "2024", "29/12/2024", QDate(2024, 12, 29)},
        {"clic al final, 15/8/2021", Inicio::ClicAlFinal, borrarTodo + "15/8/2021", "15/8/2021", QDate(2021, 8, 15)},
        {"clic al final, año 1: no es fecha", Inicio::ClicAlFinal, borrarAno + "1", "29/12/1", QDate()},
        {"vaciada, 15/06/2020", Inicio::Vaciada, "15/06/2020", "15/06/2020", QDate(2020, 6, 15)},
        {"vaciada", Inicio::Vaciada, QString(), QString(), QDate()},
    };
}

// The line edit the pointer lands on at `punto` of the box.
inline QLineEdit *EditorEn(QWidget *caja, QPoint punto)
{
    if (auto *l = qobject_cast<QLineEdit *>(caja->childAt(punto)))
        return l;
    return qobject_cast<QLineEdit *>(caja);
}

// The line edit that shows the box's text.
inline QLineEdit *Editor(QWidget *caja)
{
    return EditorEn(caja, QPoint(6, caja->height() / 2));
}

inline QString Texto(QWidget *caja)
{
    return Editor(caja)->text();
}

// Red on pink: the text is marked as one the box could not take.
inline bool Marcada(QWidget *caja)
{
    const QLineEdit *e = Editor(caja);
    return e->palette().color(QPalette::Base) != e->parentWidget()->palette().color(QPalette::Base);
}

// The middle of character `i` of the text shown.
inline QPoint PuntoDe(QLineEdit *e, int i)
{
    const QString t = e->text();
    const QFontMetrics fm = e->fontMetrics();
    const int x = 4 + fm.horizontalAdvance(t.left(i)) + fm.horizontalAdvance(t.mid(i, 1)) / 2;
    return {x, e->height() / 2};
}

inline void Teclear(const QString &teclas)
{
    for (const QChar c : teclas) {
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        if (c == u'\b')
            QTest::keyClick(foco, Qt::Key_Backspace);
        else
            QTest::keyClick(foco, c.toLatin1());
    }
}

inline void Clic(QWidget *caja, QPoint punto)
{
    QLineEdit *e = Editor(caja);
    QTest::mouseClick(e, Qt::LeftButton, {}, punto);
    QTRY_VERIFY(caja->hasFocus() || e->hasFocus());
}

// The box left in state `inicio` by the mouse and keys, then `teclas` typed.
inline void Escribir(QWidget *caja, Inicio inicio, const QString &teclas)
{
    QLineEdit *e = Editor(caja);
    QVERIFY(e);
    QCOMPARE(e->text(), kInicialTexto);
    const auto dobleClic = [&](int i) {
        Clic(caja, PuntoDe(e, i));
        QTest::mouseDClick(e, Qt::LeftButton, {}, PuntoDe(e, i));
    };
    switch (inicio) {
    case Inicio::SinTocar:
        Clic(caja, PuntoDe(e, 4));
        break;
    case Inicio::CtrlA:
        Clic(caja, PuntoDe(e, 4));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        break;
    case Inicio::DobleClicDia:
        dobleClic(0);
        break;
    case Inicio::ClicAlFinal:
        Clic(caja, QPoint(PuntoDe(e, e->text().size() - 1).x() + 12, e->height() / 2));
        break;
    case Inicio::Vaciada:
        Clic(caja, PuntoDe(e, 4));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        break;
    case Inicio::Secciones: {
        const QStringList partes = teclas.split(u'|');
        dobleClic(3);
        Teclear(partes.value(0));
        dobleClic(6);
        Teclear(partes.value(1));
        return;
    }
    }
    Teclear(teclas);
}

// Clicks the calendar button at the box's right end; the calendar that opens.
inline QCalendarWidget *AbrirCalendario(QWidget *caja)
{
    const QPoint punto(caja->width() - 10, caja->height() / 2);
    QWidget *destino = caja->childAt(punto);
    if (!destino)
        destino = caja;
    QTest::mouseClick(destino, Qt::LeftButton, {}, destino->mapFrom(caja, punto));
    QWidget *emergente = nullptr;
    for (int i = 0; i < 50 && !emergente; ++i) {
        emergente = QApplication::activePopupWidget();
        if (!emergente)
            QTest::qWait(20);
    }
    return emergente ? emergente->findChild<QCalendarWidget *>() : nullptr;
}

// What the calendar shows: its month's name and the heading of its first day column.
inline QString MesMostrado(QCalendarWidget *cal)
{
    auto *mes = cal->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    return mes ? mes->text() : QString();
}

inline QString PrimerDiaDeLaSemana(QCalendarWidget *cal)
{
    auto *vista = cal->findChild<QTableView *>();
    for (int c = 0; vista && c < vista->model()->columnCount(); ++c) {
        const QString t = vista->model()->index(0, c).data().toString();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// A click on day 15 of the month shown (the one day 15 in the grid).
inline void ElegirQuince(QCalendarWidget *cal)
{
    auto *vista = cal->findChild<QTableView *>();
    QVERIFY(vista);
    const QAbstractItemModel *m = vista->model();
    for (int f = 1; f < m->rowCount(); ++f)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(f, c).data().toInt() == 15) {
                QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(m->index(f, c)).center());
                return;
            }
    QFAIL("no day 15");
}

inline const QStringList kMeses = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                    "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

} // namespace tecleofecha
