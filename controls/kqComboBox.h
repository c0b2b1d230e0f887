#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVector>

// Fixed vocabularies of property types and operations. The code of a name
// is its position, and the codes are stored in the tables: keep the order.
extern const QStringList TablaTipos;
extern const QStringList TablaOperaciones;

QString NombreTipo(int codigo);
QString NombreOperacion(int codigo);

// Drop-down list that shows names while the program reads and writes codes.
class TkqComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TkqComboBox(QWidget *parent = nullptr);

    void CargarElementos(const QStringList &nombres);
    void SetCodigo(int codigo);
    int GetCodigo() const;

    int NumeroElementos() const { return FElementos.size(); }

protected:
    struct TElemento
    {
        QString nombre;
        int codigo = 0;
    };
    QVector<TElemento> FElementos;
};

class TkqComboTipos : public TkqComboBox
{
    Q_OBJECT
public:
    explicit TkqComboTipos(QWidget *parent = nullptr);
};

class TkqComboOPs : public TkqComboBox
{
    Q_OBJECT
public:
    explicit TkqComboOPs(QWidget *parent = nullptr);
};
