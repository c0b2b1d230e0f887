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
