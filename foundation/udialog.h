#pragma once
#include <QString>
#include <QList>
#include "kqdialogs.h"

// The suite's message dialog: returns the code of the pressed button
// (mbYes 0, mbNo 1, mbOK 2), not its position.
int MensajeDlg(const QString &texto, int tipo, const QList<int> &botones, int numero);
