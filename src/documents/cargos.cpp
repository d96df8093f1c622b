// Applied charges of an account and documents made from other documents.
#include "documents/clscmncptes.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/recordset.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"

namespace documents {

namespace {

// Trims the code and has CompletaCodigo bring it to width 4, the same form sqlActualizaBuchon
// gives TC, so both queries below compare TCORIGEN with one spelling of the type.
QString tipoGuardado(const QString& TC) { return vexalon2::gUtiles().CompletaCodigo(TC.trimmed(), 4); }

// Opens a read-only recordset; one the database object could not open is
// an error of the caller's next step, as it would be when reading it.
void abre(QString sql, ado::Recordset& rs) {
    db::gBaseDatos().AbrirRecordset(sql, rs);
    // The state is the only sign of a failed open used here; 3704 is ADO's number for an operation
    // on a closed object.
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
}

vb::Currency importe(const ado::Recordset& rs) {
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    return u.TextoANumero(u.ValorCampo(rs.Fields(QStringLiteral("Importe")).Value()).text());
}

} // namespace

// A SUM without GROUP BY gives exactly one row even when the account has no charges (its value is
// then NULL), so the caller reads it without testing Eof.
QString sqlImporteCargosReales(const QString& Cuenta) {
    return QStringLiteral("SELECT SUM (SALDO) AS IMPORTE FROM V_MV_CargosAplicados WHERE CUENTA = ") +
           db::quoteText(Cuenta.trimmed());
}

QString sqlRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra, const QString& Complemento,
                                       bool TenerEnCuentaAnulados) {
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = ") +
                  db::quoteText(tipoGuardado(TC)) + QStringLiteral(" AND COMPROBANTEORIGEN = ") +
                  db::quoteText(SucNroLetra.trimmed()) + QStringLiteral(" AND COMPLEMENTOORIGEN = ") +
                  db::quoteText(Complemento) + QLatin1Char(' ');
    // With the flag true, annulled documents count as related too; with false, only rows with
    // ANULADA = 0 do.
    if (!TenerEnCuentaAnulados)
        sql += QStringLiteral(" AND ANULADA = 0");
    return sql;
}

// Matches on type and number alone, whatever the complement of origin, and leaves annulled
// documents out.
QString sqlImporteCptesAsociados(const QString& TC, const QString& SucNroLetra) {
    return QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = ") + db::quoteText(tipoGuardado(TC)) +
           QStringLiteral(" AND COMPROBANTEORIGEN = ") + db::quoteText(SucNroLetra.trimmed()) +
           QStringLiteral(" AND ANULADA = 0");
}

vb::Currency ClsCmnCptes::ImporteCargosReales(const QString& Cuenta) const {
    vb::Currency resultado;
    ado::Recordset rs;
    vb::Currency leido;
    // An error in either step goes to TratamientoErrores; the amount is kept in `leido` until both
    // steps have completed.
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] { abre(sqlImporteCargosReales(Cuenta), rs); },
            [&] { leido = importe(rs); },
        },
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, 18, QStringLiteral("ImporteCargosReales@"));
        });
    // Runs whatever the outcome; the test is needed because a failed open leaves nothing to close.
    if (rs.State() == ado::adStateOpen)
        db::gBaseDatos().CierraRecordset(rs);
    // Any other outcome returns the default-constructed amount, so a caller can't tell an error
    // from an account without charges.
    if (fin == core::StepsOutcome::Completed)
        resultado = leido;
    return resultado;
}

void ClsCmnCptes::ControlDeCargosReales(VentanaCargosReales& FrmCtrlCargosReales, const QString& Cliente,
                                        const QString& Matricula) const {
    FrmCtrlCargosReales.setCliente(Cliente);
    FrmCtrlCargosReales.setMatricula(Matricula);
    // Both values are set first because a modal Show returns only once the window closes.
    FrmCtrlCargosReales.Show(1);
}

// No error handler here: a failed open throws core::VbError to the caller, unlike
// ImporteCargosReales.
bool ClsCmnCptes::EstaRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra,
                                                  const QString& Complemento, bool TenerEnCuentaAnulados) const {
    ado::Recordset rs;
    abre(sqlRelacionadoAOtroComprobante(TC, SucNroLetra, Complemento, TenerEnCuentaAnulados), rs);
    // Taken before the recordset is closed; one row is enough, so nothing is read from it.
    const bool hay = !rs.Eof();
    db::gBaseDatos().CierraRecordset(rs);
    return hay;
}

// Adds up Importe row by row in Currency; as above, a failed open throws to the caller, while no
// rows leaves the total at its initial value.
vb::Currency ClsCmnCptes::ObtieneImporteCptesAsociados(const QString& TC, const QString& SucNroLetra) const {
    ado::Recordset rs;
    abre(sqlImporteCptesAsociados(TC, SucNroLetra), rs);
    vb::Currency total;
    // A document without an amount adds nothing.
    while (!rs.Eof()) {
        total += importe(rs);
        rs.MoveNext();
    }
    db::gBaseDatos().CierraRecordset(rs);
    return total;
}

} // namespace documents
