#pragma once
// What is stored of count sheets, as a test compares it before and after a
// write that must store nothing.
#include "platform/ado/connection.h"

#include <QString>
#include <QStringList>

namespace planillatest {

// The headers and lines that `donde` (a WHERE clause on IDINVENTARIO, or
// empty for all) selects, read on a connection of the test's own opened
// with `textoConexion`: a line of text per row, its values trimmed and
// joined by "|".
inline QString planillasGuardadas(const QString& textoConexion, const QString& donde) {
    ado::Connection cn;
    cn.Open(textoConexion);
    QStringList filas;
    for (const QString& consulta :
         {QStringLiteral("SELECT IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, CONSOLIDADO, AJUSTESTOCK "
                         "FROM PL_CONTARIOScab") + donde + QStringLiteral(" ORDER BY IDINVENTARIO"),
          QStringLiteral("SELECT ID, IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, COSTO "
                         "FROM PL_CONTARIOS") + donde + QStringLiteral(" ORDER BY ID")}) {
        ado::Recordset rs = cn.Execute(consulta);
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (long i = 0; i < rs.Fields().Count(); ++i)
                f << rs.Fields(i).Value().text().trimmed();
            filas << f.join(QLatin1Char('|'));
        }
    }
    cn.Close();
    return filas.join(QLatin1Char('\n'));
}

} // namespace planillatest
