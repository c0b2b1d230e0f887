#pragma once
// The portfolio grouped by province ("Imuebles agrupados por provincia"):
// the province name heads each group, and the row shading runs on across
// groups. Used like the portfolio listing (lsinm.h).
#include "lsinm.h"

class TfrlstInmueblesXpro : public TfrListado {
    Q_OBJECT
public:
    explicit TfrlstInmueblesXpro(QWidget *parent = nullptr);
};
