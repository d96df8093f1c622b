/*
 * Builds the SQL for one row of the settings table and runs it through step lists that decide what
 * follows an error. A read goes from Cfg through sqlCfg to leeConfiguracion, which takes the row's
 * two values or a blank; a write goes from GrabaDfg through sqlGrabaDfg to grabaConfiguracion,
 * which edits, adds or deletes the row. The two shared routines take the database as a parameter,
 * so another settings table can use them with its own statement. The state kept between calls is
 * the table name and a count of failed readings.
 */
#include "app/settings.h"

#include "app/fechas.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/vb/text.h"

namespace app {

QString gTablaConfiguracion;

namespace {

bool igualesSinCaso(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool esGrupoDatos(const QString& grupo) { return igualesSinCaso(grupo, QString::fromLatin1(kGrupoDatos)); }

QString textoDeCampo(const vb::Value& v) { return vexalon2::gUtiles().ValorCampo(v).text(); }

const QString kSelectCfg = QStringLiteral("SELECT VALOR, valoraux FROM ");
const QString kNolockWhere = QStringLiteral(" with(nolock)  WHERE CLAVE = ");

} // namespace

// The table name goes in as given, while key and group are quoted. For the key " Theme " in group
// "Caja" the text ends in CLAVE = 'Theme' AND GRUPO ='Caja'; in group "datos" it stops after the
// key.
QString sqlCfg(const QString& campo, const QString& grupo, const QString& tabla) {
    const QString clave = vb::Trim(campo);
    QString sql = kSelectCfg + tabla + kNolockWhere + db::quoteText(clave);
    if (!esGrupoDatos(grupo))
        sql += QStringLiteral(" AND GRUPO =") + db::quoteText(grupo);
    // The upper-casing covers the finished statement, so the table name and the group literal
    // change too, not just the key.
    if (igualesSinCaso(clave, QStringLiteral("[FECHA DESDE]")) || igualesSinCaso(clave, QStringLiteral("[FECHA HASTA]")))
        sql = sql.toUpper();
    return sql;
}

// Selects whole rows because grabaConfiguracion edits, adds or deletes through this same
// recordset.
QString sqlGrabaDfg(const QString& clave, const QString& grupo, const QString& tabla) {
    QString sql = QStringLiteral("SELECT * FROM ") + tabla + kNolockWhere + db::quoteText(clave);
    if (!esGrupoDatos(grupo))
        sql += QStringLiteral(" AND GRUPO = ") + db::quoteText(grupo);
    return sql;
}

namespace {
// Grows and is not reset here, so a caller interested in its own readings has to compare the count
// before and after them.
long gLecturasFallidas = 0;
} // namespace

long lecturasFallidas() { return gLecturasFallidas; }

QString leeConfiguracion(db::DB_Dll& base, const QString& sql, const QString& campo, QString& valorAux,
                         const QString& rutina) {
    ado::Recordset rs;
    // Stays empty when the reading step raises before VALOR is taken and the user goes on: a
    // failed read gives "" where a missing row gives one blank.
    QString resultado;
    bool fallida = false;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] { base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); },
            [&] {
                // A reading that could not open (the user went on past it)
                // has nothing to read: it was reported once, not again as a
                // closed recordset.
                if (rs.State() != ado::adStateOpen) {
                    fallida = true;   // the opening's own dialog was answered
                    resultado = QStringLiteral(" ");
                    valorAux.clear();
                } else if (rs.Eof()) {
                    resultado = QStringLiteral(" ");
                    valorAux.clear();
                } else {
                    resultado = textoDeCampo(rs.Fields(QStringLiteral("VALOR")).Value());
                    valorAux = textoDeCampo(rs.Fields(QStringLiteral("valoraux")).Value());
                }
            },
            [&] {
                if (rs.State() == ado::adStateOpen)
                    base.CierraRecordset(rs);
            },
        },
        [&](const core::VbError& e) {
            const int respuesta = db::ManejoErrores(e, db::EstiloErrorPorDefecto, rutina);
            // A retry is not a failure yet: if the repeated step succeeds, the reading is good.
            if (respuesta != core::AnswerRetry)
                fallida = true;
            return respuesta;
        });
    // Counted once per call, however many of its steps failed.
    if (fallida)
        ++gLecturasFallidas;
    // The steps were abandoned, perhaps before the closing one, so the recordset is closed here. A
    // further error is swallowed because the user has already answered a dialog for this reading.
    if (fin == core::StepsOutcome::Left) {
        try {
            base.CierraRecordset(rs);
        } catch (const core::VbError&) {
        }
        return QString();
    }
    // Also covers a failure the user went on past: the theme then still reads "1". Leaving the
    // steps has already returned "" above.
    if (igualesSinCaso(campo, QStringLiteral("THEME")) && vb::Trim(resultado).isEmpty())
        resultado = QStringLiteral("1");
    return resultado;
}

QString tablaConfiguracion() {
    return vb::Trim(gTablaConfiguracion).isEmpty() ? QStringLiteral("TA_CONFIGURACION") : gTablaConfiguracion;
}

QString Cfg(const QString& campo, QString& valorAux, const QString& grupo) {
    db::DB_Dll& base = db::gBaseDatos();
    if (!base.gOpenFlag)
        return QString();
    // Puts the default into the global itself, where tablaConfiguracion answers with it and
    // changes nothing.
    if (vb::Trim(gTablaConfiguracion).isEmpty())
        gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    return leeConfiguracion(base, sqlCfg(campo, grupo, tablaConfiguracion()), campo, valorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& campo, const QString& grupo) {
    QString valorAux;
    return Cfg(campo, valorAux, grupo);
}

bool grabaConfiguracion(db::DB_Dll& base, const QString& sql, const QString& clave, const vb::Value& valor,
                        const QString& valorAux, bool politicaNegocio, const QString& grupo, bool recortar,
                        bool borrar) {
    ado::Recordset rs;
    bool bien = true;
    // Set once the row needs no more work; it keeps the field and Update steps from touching a
    // deleted or missing row.
    bool terminado = false;
    const auto campo = [&](const char* nombre, const vb::Value& v) {
        rs.Fields(QString::fromLatin1(nombre)).setValue(vexalon2::gUtiles().ValorCampo(v));
    };
    core::runSteps(
        {
            [&] {
                base.AbrirRecordset(sql, rs, &base.gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
                // The opening can end without raising and still leave the recordset closed, so its
                // state is tested as well.
                if (rs.State() != ado::adStateOpen)
                    bien = false;
            },
            [&] {
                if (!rs.Eof()) {
                    if (borrar) {
                        rs.Delete();
                        terminado = true;
                    }
                } else if (borrar) {
                    // Nothing to delete: adding the row would turn a delete
                    // into a write.
                    terminado = true;
                } else {
                    rs.AddNew();
                }
            },
            [&] {
                if (terminado)
                    return;
                // Existing and new rows pass through the same assignments, which is how a row
                // found by key alone moves into `grupo`.
                campo("Grupo", grupo);
                campo("Clave", vb::UCase(vb::Trim(clave)));
                // Trimming turns the value into text first; without it the value goes on in its
                // own type.
                campo("Valor", recortar ? vb::Value(vb::Trim(valor.text())) : valor);
                campo("PoliticaNegocio", politicaNegocio);
                // The test comes before the trimming: "" leaves the stored ValorAux alone, while
                // blanks with `recortar` pass it and store "".
                if (!valorAux.isEmpty())
                    campo("ValorAux", recortar ? vb::Trim(valorAux) : valorAux);
            },
            [&] {
                if (!terminado)
                    rs.Update();
            },
            [&] { base.CierraRecordset(rs); },
        },
        [&](const core::VbError&) {
            // The writer shows nothing: a refused write leaves the table as
            // it was, and the caller learns it from the result.
            bien = false;
            return core::AnswerIgnore;
        });
    return bien;
}

bool GrabaDfg(const QString& clave, const vb::Value& valor, const QString& valorAux, bool politicaNegocio,
              const QString& grupo, bool recortar, bool borrar) {
    return grabaConfiguracion(db::gBaseDatos(), sqlGrabaDfg(clave, grupo, tablaConfiguracion()), clave, valor,
                              valorAux, politicaNegocio, grupo, recortar, borrar);
}

// The installed reader goes through the Cfg without `valorAux`, so that second value is dropped.
void instalaCfg() {
    instalaLectorCfg([](const QString& clave, const QString& grupo) { return Cfg(clave, grupo); });
}

} // namespace app
