/*
 * Builds the search dialog: a labelled text edit, a group of two radio buttons choosing where to
 * search, and two buttons that close it with accept or reject. Nothing is searched here. The
 * caller reads the edit and the radio buttons after exec returns.
 */
#include "frbuscar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrBuscar::TfrBuscar(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frBuscar"));
    setWindowTitle(QStringLiteral("Buscar cadena"));

    auto *etiqueta = new QLabel(QStringLiteral("Buscar"), this);
    edcadena = new QLineEdit(this);
    edcadena->setObjectName(QStringLiteral("edcadena"));
    edcadena->setMinimumWidth(220);
    etiqueta->setBuddy(edcadena);

    auto *donde = new QGroupBox(this);
    rbProvincias = new QRadioButton(QStringLiteral("Provincias"), donde);
    rbProvincias->setObjectName(QStringLiteral("rbProvincias"));
    // Provincias starts checked, and both buttons share one parent group, so they are exclusive
    // and exactly one of them is always checked.
    rbProvincias->setChecked(true);
    rbPueblos = new QRadioButton(QStringLiteral("Pueblos"), donde);
    rbPueblos->setObjectName(QStringLiteral("rbPueblos"));
    auto *radios = new QHBoxLayout(donde);
    radios->addWidget(rbProvincias);
    radios->addWidget(rbPueblos);

    btBuscar = new QPushButton(QStringLiteral("Buscar ahora"), this);
    btBuscar->setObjectName(QStringLiteral("btBuscar"));
    // As the default button, Return pressed in the edit triggers "Buscar ahora" and accepts the
    // dialog.
    btBuscar->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    connect(btBuscar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *fila = new QHBoxLayout;
    fila->addWidget(etiqueta);
    fila->addWidget(edcadena, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btBuscar);
    botones->addWidget(btCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(fila);
    principal->addWidget(donde);
    principal->addLayout(botones);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    principal->setSizeConstraint(QLayout::SetFixedSize);
}
