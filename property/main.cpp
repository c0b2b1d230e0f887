#include "main.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

Tfrmain::Tfrmain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmain"));
    setWindowTitle(QStringLiteral("Menú principal"));
    resize(700, 525);
    menuBar()->setObjectName(QStringLiteral("MenuPrincipal"));
    addToolBar(QStringLiteral("Herramientas"))->setObjectName(QStringLiteral("tbHerramientas"));
    setCentralWidget(new QLabel(this));
    statusBar()->setObjectName(QStringLiteral("BarraEstado"));
}
