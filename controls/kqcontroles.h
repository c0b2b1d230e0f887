#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

// Controls made in code carry the names the language files, the
// control-to-field transfer and the tests look them up by.
template <class T>
T *CrearControl(QWidget *padre, const QString &nombre)
{
    auto *w = new T(padre);
    w->setObjectName(nombre);
    return w;
}

// A caption for `editor` (when given): named "lb" + the editor's name and
// its buddy, so that its accelerator moves the focus there.
inline QLabel *EtiquetaControl(QWidget *padre, const QString &texto, QWidget *editor = nullptr)
{
    auto *l = new QLabel(texto, padre);
    if (editor) {
        l->setObjectName(QStringLiteral("lb") + editor->objectName());
        l->setBuddy(editor);
    }
    return l;
}

// What the user calls `caja`: the text of the label that leads to it (its
// buddy), without accelerator mark or final colon; its name when no label does.
QString NombreCaja(const QWidget *caja);
// " (pestaña Privado)": the tab that holds `caja` when another tab is the
// one shown; empty otherwise.
QString EnPestana(const QWidget *caja);
// NombreCaja followed by EnPestana: "Observaciones (pestaña Privado)". For
// messages about a value the user must find to correct.
QString NombreCajaEnPestana(const QWidget *caja);
