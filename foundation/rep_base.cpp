#include "rep_base.h"

#include "upath.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

Tfrdep_base::Tfrdep_base(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), kqidioma(new tkqidioma(this))
{
    kqidioma->setObjectName(QStringLiteral("kqidioma"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    setFont(f);
}

void Tfrdep_base::FormCreate()
{
    kqidioma->CargarIdioma(LeerIni(QStringLiteral("Preferencias"), QStringLiteral("Idioma")));
}

void Tfrdep_base::showEvent(QShowEvent *event)
{
    if (!m_centrado && !event->spontaneous()) {
        m_centrado = true;
        QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        if (pantalla) {
            QRect marco = frameGeometry();
            marco.moveCenter(pantalla->availableGeometry().center());
            move(marco.topLeft());
        }
    }
    QDialog::showEvent(event);
}
