/*
 * Marks a line editor's rejected text by recolouring its palette; unmarking resets it to a default
 * QPalette.
 */
#include "umarca.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

void MarcarTextoRechazado(QLineEdit *edit, bool marcado)
{
    if (!marcado) {
        edit->setPalette(QPalette());
        return;
    }
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, QColor(0xB0, 0x00, 0x00));
    p.setColor(QPalette::Base, QColor(0xFF, 0xE4, 0xE1));
    edit->setPalette(p);
}
