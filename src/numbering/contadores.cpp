#include "numbering/contadores.h"

#include "numbering/comun.h"

#include "platform/ado/errors.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace numbering {

using namespace detalle;

namespace {

// Runs the INSERT that creates a counter row: 1 created, 0 another
// workstation created it first (its key is taken: an expected outcome of
// taking a number, never shown, and its error is not left behind), -1 any
// other failure (shown as every statement's is).
int creaFila(db::DB_Dll& base, const QString& sql) {
    long cambiadas = 0;
    if (base.EjecutaConsultaSQL(sql, &cambiadas))
        return cambiadas == 1 ? 1 : 0;
    ado::Errors& errores = base.gCnn.Errors();
    const bool claveTomada = errores.Count() > 0
                             && (errores.Item(0).NativeError() == ado::native::DuplicateKey
                                 || errores.Item(0).NativeError() == 2601);
    if (!claveTomada)
        return -1;
    errores.Clear();
    return 0;
}

} // namespace

qint64 detalle::tomaContador(db::DB_Dll& base, const QString& rutina, const QString& tabla, const QString& clave,
                             const std::function<qint64()>& minimo, const std::function<QString(qint64)>& alta,
                             int intentos, const std::function<qint64(qint64)>& ultimoDe) {
    bool altaFallida = false;
    for (int i = 0; i < intentos; ++i) {
        qint64 candidato = minimo();
        if (candidato == 0)
            return 0;
        ado::Recordset rs;
        std::optional<qint64> ultimo;
        const bool leido = core::runStep(
            [&] {
                abreLectura(base, QStringLiteral("SELECT ULTIMO FROM ") + tabla + clave, rs);
                if (!rs.Eof())
                    ultimo = qint64(std::llround(numero(rs, QStringLiteral("ULTIMO"))));
            },
            dialogo(base, rutina));
        cierra(base, rs);
        if (!leido)
            return 0;
        if (!ultimo && altaFallida)
            return 0;   // the row could not be created, and nobody else created it
        if (ultimo)
            candidato = std::max(candidato, *ultimo + 1);
        const qint64 hasta = ultimoDe ? ultimoDe(candidato) : candidato;
        if (hasta == 0)
            return 0;
        if (ultimo) {
            long cambiadas = 0;
            const QString sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ULTIMO = ")
                                + QString::number(hasta) + clave + QStringLiteral(" AND ULTIMO = ")
                                + QString::number(*ultimo);
            if (!base.EjecutaConsultaSQL(sql, &cambiadas))
                return 0;
            if (cambiadas == 1)
                return candidato;
        } else {
            // Two workstations creating the same row meet in its key.
            const int creada = creaFila(base, alta(hasta));
            if (creada < 0)
                return 0;
            if (creada == 1)
                return candidato;
            altaFallida = true;
        }
    }
    return 0;
}

qint64 TomaNroLote(qint64 minimo, db::DB_Dll& base, int intentos) {
    const QString clave = QStringLiteral(" WHERE CLAVE = ''");
    return tomaContador(
        base, QStringLiteral("TomaNroLote"), QStringLiteral("AUX_NRO_LOTE"), clave,
        [&] { return std::max<qint64>(minimo, 1); },
        [](qint64 n) {
            return QStringLiteral("INSERT INTO AUX_NRO_LOTE (CLAVE, ULTIMO) VALUES ('', ") + QString::number(n)
                   + QStringLiteral(")");
        },
        intentos);
}

} // namespace numbering
