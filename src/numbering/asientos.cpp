#include "numbering/asientos.h"

#include "numbering/comun.h"
#include "numbering/contadores.h"

#include "platform/companion/globales.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace numbering {

using namespace detalle;

namespace {

const QString kCuatroBlancos = QStringLiteral("    ");

qint64 entero(const vb::Value& v) { return qint64(vb::Val(v.text())); }

// The month, period and register-type condition of the entry numbers.
QString filtro(const QString& tipo, qint64 periodo) {
    if (!tipo.isEmpty())
        return QStringLiteral(" AND TIPO_REG = ") + comillas(tipo) + QStringLiteral(" AND PERIODO = ") + QString::number(periodo);
    return QStringLiteral(" AND (TIPO_REG = ") + comillas(QString(QChar(0xFF)) + QStringLiteral("RS"))
           + QStringLiteral(" OR TIPO_REG = '') AND PERIODO = ") + QString::number(periodo);
}

} // namespace

QString ObtieneTipoRegCont(const QString& TC, db::DB_Dll& base) {
    QString resultado;
    QString subdiario;
    bool hay = false;
    ado::Recordset rs;
    core::runSteps(
        {
            [&] {
                abreLectura(base,
                            QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES  with(nolock)  WHERE TC = ")
                                + comillas(codigo(TC, 4)),
                            rs);
                hay = !rs.Eof();
                if (!hay)
                    resultado = kCuatroBlancos;
                else
                    subdiario = texto(rs, QStringLiteral("Subdiario"));
                cierra(base, rs);
            },
            [&] {
                if (!hay)
                    return;
                abreLectura(base,
                            QStringLiteral("SELECT * FROM MA_SUBDIARIOS  with(nolock)  WHERE CODIGO = ") + comillas(subdiario),
                            rs);
                resultado = rs.Eof() ? kCuatroBlancos : subdiario;
                cierra(base, rs);
            },
        },
        dialogo(base, QStringLiteral("ObtieneTipoRegCont$")));
    cierra(base, rs);
    return resultado;
}

qint32 ValidaTCRegistraciones(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                              db::DB_Dll& base) {
    const QString mes = QString::number(entero(MesOperativo));
    const QString tipo = vb::Trim(TipoReg.text());
    const QString condicion = filtro(tipo, entero(Periodo));
    const auto maximo = [&](const char* tabla) {
        return QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM ") + QString::fromLatin1(tabla)
               + QStringLiteral(" WITH(NOLOCK) WHERE MES_OPERATIVO = ") + mes + condicion;
    };
    qint64 candidato = 1;
    bool tomadoEnCentros = false;
    ado::Recordset rs;
    ado::Recordset rsCentros;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                QString sql = maximo("@ADMIN_MV_ASIENTOS");
                base.AbrirRecordset(sql, rs, &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                candidato = (!rs.Eof() && !esNulo(rs, QStringLiteral("NRO_ASIENTO")))
                                ? qint64(std::llround(numero(rs, QStringLiteral("NRO_ASIENTO")))) + 1
                                : 1;
                cierra(base, rs);
            },
            [&] {
                QString sql = QStringLiteral("SELECT [NUMERO ASIENTO] AS [NRO_ASIENTO] FROM @ADMIN_MV_ASIENTOSCCOSTO")
                              + QStringLiteral(" WITH(NOLOCK) WHERE MES_OPERATIVO = ") + mes + condicion
                              + QStringLiteral(" AND [NUMERO ASIENTO] = ") + QString::number(candidato);
                base.AbrirRecordset(sql, rsCentros, &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                tomadoEnCentros = !rsCentros.Eof() && !esNulo(rsCentros, QStringLiteral("NRO_ASIENTO"));
            },
            [&] {
                if (!tomadoEnCentros)
                    return;
                QString sql = maximo("@ADMIN_MV_ASIENTOSCCOSTO");
                base.AbrirRecordset(sql, rs, &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                if (!rs.Eof() && !esNulo(rs, QStringLiteral("NRO_ASIENTO")))
                    candidato = qint64(std::llround(numero(rs, QStringLiteral("NRO_ASIENTO")))) + 1;
            },
        },
        dialogo(base, QStringLiteral("ValidaTCRegistraciones")));
    cierra(base, rs);
    cierra(base, rsCentros);
    return fin == core::StepsOutcome::Left ? 0 : qint32(candidato);
}

bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                              QString& Asiento, const QString& Cuenta, bool SinBloqueo, db::DB_Dll& base) {
    if (iguales(vb::Trim(TC), QStringLiteral("OC")))
        return false;
    QString sql = SinBloqueo ? QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = ")
                             : QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ");
    sql += comillas(vexalon2::gUtiles().CompletaCodigo(TC, 4)) + QStringLiteral(" AND SUCURSAL = ") + comillas(Sucursal)
           + QStringLiteral(" AND NUMERO = ") + comillas(Numero) + QStringLiteral(" AND LETRA = ") + comillas(Letra);
    if (!Cuenta.isEmpty())
        sql += QStringLiteral(" AND CUENTA = ") + comillas(Cuenta);
    ado::Recordset rs;
    abreLectura(base, sql, rs);
    const bool hay = !rs.Eof();
    if (hay)
        Asiento = ceros(numero(rs, QStringLiteral("Mes_Operativo")), 2) + QStringLiteral(" - ")
                  + ceros(numero(rs, QStringLiteral("numero asiento")), 6);
    cierra(base, rs);
    return hay;
}

qint32 TomaNroAsiento(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                      db::DB_Dll& base, int intentos) {
    const QString clave = QStringLiteral(" WHERE MES_OPERATIVO = ") + QString::number(entero(MesOperativo))
                          + QStringLiteral(" AND PERIODO = ") + QString::number(entero(Periodo))
                          + QStringLiteral(" AND TIPO_REG = ") + comillas(vb::Trim(TipoReg.text()));
    const qint64 n = tomaContador(
        base, QStringLiteral("TomaNroAsiento"), QStringLiteral("AUX_NRO_ASIENTO"), clave,
        [&] { return qint64(ValidaTCRegistraciones(MesOperativo, Periodo, TipoReg, base)); },
        [&](qint64 candidato) {
            return QStringLiteral("INSERT INTO AUX_NRO_ASIENTO (MES_OPERATIVO, PERIODO, TIPO_REG, ULTIMO) VALUES (")
                   + QString::number(entero(MesOperativo)) + QStringLiteral(", ") + QString::number(entero(Periodo))
                   + QStringLiteral(", ") + comillas(vb::Trim(TipoReg.text())) + QStringLiteral(", ")
                   + QString::number(candidato) + QStringLiteral(")");
        },
        intentos);
    return qint32(n);
}

} // namespace numbering
