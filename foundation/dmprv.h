#pragma once
// Countries, provinces and towns of `vz`, and name look-ups by code.
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSqlQuery>
#include <memory>
#include "kqdataset.h"

class Tdmprovincias : public QObject {
    Q_OBJECT
public:
    explicit Tdmprovincias(QObject *parent = nullptr);   // opens the tables
    ~Tdmprovincias() override;

    // Around a new connection of the program: the tables opened on the old
    // one are closed, then opened on the new one (asking, as on creation,
    // when one cannot be opened).
    void Cerrar();
    void Abrir();

    QString CodigoPais() const;
    QString NombreProvincia(int provincia);
    QString NombrePueblo(int provincia, int pueblo);

    TTable *tbPueblo;
    TTable *tbProvincia;
    TTable *tbpaises;

    // While one lives, names found are kept in memory: a pass over many
    // properties then asks the database once per place, not once per row;
    // a pass that meets many towns reads every town of the country at once.
    class MemoriaNombres {
    public:
        MemoriaNombres();
        ~MemoriaNombres();
        MemoriaNombres(const MemoriaNombres &) = delete;
        MemoriaNombres &operator=(const MemoriaNombres &) = delete;
    };

private:
    void DataModuleCreate();
    QString Nombre(std::unique_ptr<QSqlQuery> &consulta, const QString &sql, const QVariantList &clave);
    bool CargarPueblos(const QString &pais);
    std::unique_ptr<QSqlQuery> m_consultaProvincia;
    std::unique_ptr<QSqlQuery> m_consultaPueblo;
    int m_memoria = 0;
    QHash<qint64, QString> m_provincias;
    QHash<QPair<qint64, qint64>, QString> m_pueblos;
    int m_pueblosBuscados = 0;
    bool m_pueblosCompletos = false;
};

extern Tdmprovincias *dmprovincias;
