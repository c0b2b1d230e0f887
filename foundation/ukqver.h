#pragma once
#include <QString>

// Version text a.b.c.d of one of the suite's programs; empty for other files.
QString VersionFichero(const QString &fichero);
QString VersionAplicacion();
void SepararVersion(const QString &version, QString &a, QString &b, QString &c, QString &d);
