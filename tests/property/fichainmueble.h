#pragma once
// The property form as a user meets it: opened on a record, shown and
// active, and its tabs chosen with the mouse.
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "frinm.h"
#include "rep_reg.h"
#include "testutil.h"

// `codigo` < 0: a new property, as "Nuevo inmueble" opens it.
inline std::unique_ptr<TfrInmueble> AbrirFicha(int codigo)
{
    auto f = std::make_unique<TfrInmueble>();
    if (codigo >= 0)
        f->CodigoActual = codigo;
    PrepararRegistro(*f, codigo < 0);
    testutil::mostrarActiva(f.get());
    return f;
}

// Clicks the tab, as the user does.
inline void ElegirPestana(TfrInmueble *f, QWidget *pagina)
{
    QTabBar *barra = f->TabControl->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(f->TabControl->indexOf(pagina)).center());
    QTRY_COMPARE(f->TabControl->currentWidget(), pagina);
}
