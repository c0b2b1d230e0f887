/*
 * Deletes a property's rows inside one transaction. Its picture files are put out of place by
 * Confirmar only after the commit has succeeded.
 */
#include "uinmueble.h"

#include "kqdataset.h"
#include "ufotos.h"

void BorrarInmueble(int codigo, const QString &conexion)
{
    TAlmacenFotos fotos(conexion);
    {
        TTransaction transaccion(conexion);
        fotos.PrepararBorrado(codigo);
        if (!SelectValue(QStringLiteral("select COD from FDDEL where COD=?"), {codigo}, conexion).isValid())
            ExecSQL(QStringLiteral("insert into FDDEL (COD) values (?)"), {codigo}, conexion);
        ExecSQL(QStringLiteral("delete from fminm where COD=?"), {codigo}, conexion);
        transaccion.commit();
    }
    fotos.Confirmar();
}
