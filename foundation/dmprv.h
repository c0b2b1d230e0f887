#pragma once
// Countries, provinces and towns of `vz`, and name look-ups by code.
#include <QObject>
#include "kqdataset.h"

class Tdmprovincias : public QObject {
    Q_OBJECT
public:
    explicit Tdmprovincias(QObject *parent = nullptr);   // opens the tables
    ~Tdmprovincias() override;

    QString CodigoPais() const;
    QString NombreProvincia(int provincia);
    QString NombrePueblo(int provincia, int pueblo);

    TTable *tbPueblo;
    TTable *tbProvincia;
    TTable *tbpaises;

private:
    void DataModuleCreate();
};

extern Tdmprovincias *dmprovincias;
