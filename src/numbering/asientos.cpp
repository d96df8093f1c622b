/*
 * Finds and reserves accounting entry numbers, and looks up a document's register type and
 * existing entry. Taking a number passes through three layers: TomaNroAsiento asks TomaNrosAsiento
 * for a run of one, which hands tomaContador its callbacks, and ValidaTCRegistraciones supplies
 * the lowest candidate from the entry tables. The counter row and the searches must describe the
 * same month, period and register type, so both are built from the same converted arguments. Reads
 * run as steps whose errors go to the database object's dialog, except in
 * ExisteAsientoComprobante.
 */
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

// Cuts off any fraction, so "07" gives 7 and a text that does not start with a number gives 0. The
// SQL built from it therefore holds plain digits without quotes.
qint64 entero(const vb::Value& v) { return qint64(vb::Val(v.text())); }

// The month, period and register-type condition of the entry numbers.
QString filtro(const QString& tipo, qint64 periodo) {
    if (!tipo.isEmpty())
        return QStringLiteral(" AND TIPO_REG = ") + comillas(tipo) + QStringLiteral(" AND PERIODO = ") + QString::number(periodo);
    // A blank type covers two stored forms: empty, and the character 0xFF followed by "RS". The
    // parentheses are needed because AND binds tighter than OR: without them the empty form would
    // match entries of other months.
    return QStringLiteral(" AND (TIPO_REG = ") + comillas(QString(QChar(0xFF)) + QStringLiteral("RS"))
           + QStringLiteral(" OR TIPO_REG = '') AND PERIODO = ") + QString::number(periodo);
}

} // namespace

// Reads the register code of the document type, then confirms that the code exists in
// MA_SUBDIARIOS; a code missing there also gives four blanks. An error before either assignment
// leaves the result empty, which differs from four blanks.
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
                // The first step has already set the blanks, or failed before it had a code to
                // check.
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
    // Closes the recordset again for a step that an error cut short before its own close.
    cierra(base, rs);
    return resultado;
}

// Proposes the highest entry number plus one, and moves past the cost-centre lines only when one
// of them holds that very number. With entries up to 41 the candidate is 42; if cost-centre lines
// hold 42 and reach 45, the result is 46, but if they hold 45 and not 42, it stays 42. Nothing is
// reserved here.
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
    // This recordset stays open until the end while the third step reads through the other one, so
    // the two cannot be merged.
    ado::Recordset rsCentros;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                QString sql = maximo("@ADMIN_MV_ASIENTOS");
                base.AbrirRecordset(sql, rs, &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                // MAX over no rows still returns one row, holding Null, so testing Eof alone would
                // not detect a period without entries.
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
    // Real numbers start at 1, so 0 is free to mean that the user left; tomaContador stops on it.
    return fin == core::StepsOutcome::Left ? 0 : qint32(candidato);
}

bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                              QString& Asiento, const QString& Cuenta, bool SinBloqueo, db::DB_Dll& base) {
    if (iguales(vb::Trim(TC), QStringLiteral("OC")))
        return false;
    QString sql = SinBloqueo ? QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = ")
                             : QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ");
    // Only TC is completed to its stored form here; the branch, number and letter are compared as
    // passed.
    sql += comillas(vexalon2::gUtiles().CompletaCodigo(TC, 4)) + QStringLiteral(" AND SUCURSAL = ") + comillas(Sucursal)
           + QStringLiteral(" AND NUMERO = ") + comillas(Numero) + QStringLiteral(" AND LETRA = ") + comillas(Letra);
    if (!Cuenta.isEmpty())
        sql += QStringLiteral(" AND CUENTA = ") + comillas(Cuenta);
    ado::Recordset rs;
    abreLectura(base, sql, rs);
    const bool hay = !rs.Eof();
    // The reference comes from the first row returned, and `Asiento` keeps its earlier content
    // when there is no row.
    if (hay)
        Asiento = ceros(numero(rs, QStringLiteral("Mes_Operativo")), 2) + QStringLiteral(" - ")
                  + ceros(numero(rs, QStringLiteral("numero asiento")), 6);
    cierra(base, rs);
    return hay;
}

qint32 TomaNroAsiento(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                      db::DB_Dll& base, int intentos) {
    const std::vector<qint32> n = TomaNrosAsiento(MesOperativo, Periodo, TipoReg, 1, base, intentos);
    return n.empty() ? 0 : n.front();
}

// The list is filled as a side effect of `corrida`, which tomaContador calls on each attempt once
// it knows the first number. The counter then stores the run's last number, so the whole run is
// reserved by one statement.
std::vector<qint32> TomaNrosAsiento(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                                    int cantidad, db::DB_Dll& base, int intentos) {
    if (cantidad < 1)
        return {};
    const QString mes = QString::number(entero(MesOperativo));
    const QString tipo = vb::Trim(TipoReg.text());
    const QString condicion = filtro(tipo, entero(Periodo));
    // tomaContador appends further AND conditions to this text, so it must stay a complete WHERE
    // clause.
    const QString clave = QStringLiteral(" WHERE MES_OPERATIVO = ") + mes + QStringLiteral(" AND PERIODO = ")
                          + QString::number(entero(Periodo)) + QStringLiteral(" AND TIPO_REG = ") + comillas(tipo);
    // The run that starts at `primero`: consecutive, but for the first
    // number after it that a cost-centre line holds, where it goes on past
    // the highest cost-centre number (which no line holds after it).
    std::vector<qint32> numeros;
    const auto corrida = [&](qint64 primero) -> qint64 {
        // Starts the list afresh, since an attempt lost to another workstation may have left its
        // numbers here.
        numeros.assign(1, qint32(primero));
        if (cantidad == 1)
            return primero;
        const QString centros = QStringLiteral(" FROM @ADMIN_MV_ASIENTOSCCOSTO WITH(NOLOCK) WHERE MES_OPERATIVO = ") + mes
                                + condicion;
        std::optional<qint64> tomado, maximo;
        ado::Recordset rs;
        const core::StepsOutcome fin = core::runSteps(
            {
                [&] {
                    // Looks strictly inside the run, after its first number: from 42 with four
                    // wanted, it searches 43 to 45.
                    base.AbrirRecordset(QStringLiteral("SELECT MIN([NUMERO ASIENTO]) AS [NRO_ASIENTO]") + centros
                                            + QStringLiteral(" AND [NUMERO ASIENTO] > ") + QString::number(primero)
                                            + QStringLiteral(" AND [NUMERO ASIENTO] < ")
                                            + QString::number(primero + cantidad),
                                        rs, &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                    if (!rs.Eof() && !esNulo(rs, QStringLiteral("NRO_ASIENTO")))
                        tomado = qint64(std::llround(numero(rs, QStringLiteral("NRO_ASIENTO"))));
                    cierra(base, rs);
                },
                [&] {
                    if (!tomado)
                        return;
                    base.AbrirRecordset(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO]") + centros, rs,
                                        &base.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                    maximo = qint64(std::llround(numero(rs, QStringLiteral("NRO_ASIENTO"))));
                    cierra(base, rs);
                },
            },
            dialogo(base, QStringLiteral("ValidaTCRegistraciones")));
        cierra(base, rs);
        // Returning 0 makes tomaContador give up before it touches the counter row.
        if (fin == core::StepsOutcome::Left)
            return 0;
        qint64 n = primero;
        while (qint64(numeros.size()) < cantidad) {
            ++n;
            // One comparison is enough, because `tomado` is the lowest number held and the jump
            // lands beyond the highest. From 42 with four wanted, 44 held and 50 the highest, the
            // run is 42, 43, 51, 52.
            if (tomado && n == *tomado)
                n = *maximo + 1;
            numeros.push_back(qint32(n));
        }
        // The last number, not the first plus the quantity, goes to the counter: 52 in that case,
        // so the next run starts at 53 or later.
        return numeros.back();
    };
    const qint64 primero = tomaContador(
        base, QStringLiteral("TomaNroAsiento"), QStringLiteral("AUX_NRO_ASIENTO"), clave,
        [&] { return qint64(ValidaTCRegistraciones(MesOperativo, Periodo, TipoReg, base)); },
        [&](qint64 ultimo) {
            // Used when the key has no counter row yet; the row is created already holding the end
            // of the run.
            return QStringLiteral("INSERT INTO AUX_NRO_ASIENTO (MES_OPERATIVO, PERIODO, TIPO_REG, ULTIMO) VALUES (") + mes
                   + QStringLiteral(", ") + QString::number(entero(Periodo)) + QStringLiteral(", ") + comillas(tipo)
                   + QStringLiteral(", ") + QString::number(ultimo) + QStringLiteral(")");
        },
        intentos, corrida);
    // The list may still hold the numbers of a failed attempt, so it must not be returned here.
    if (primero == 0)
        return {};
    return numeros;
}

} // namespace numbering
