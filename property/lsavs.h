#pragma once
// The demands listing ("Listado de demandas"): every demand by province and
// town name. Used like the portfolio listing (lsinm.h).
#include "lsinm.h"

class TfrlstDemandas : public TfrListado {
    Q_OBJECT
public:
    explicit TfrlstDemandas(QWidget *parent = nullptr);
};
