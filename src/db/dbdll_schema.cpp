// The database object's schema checks, its own settings reader and error
// dialog, and the two error helpers that need it: the AUX_ERR row of a failed
// statement and the plain messages of a failed save.
#include "db/dbdll.h"

#include "db/errordialogs.h"
#include "db/object_names.h"
#include "db/quoting.h"
#include "platform/ado/errors.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace db {

namespace {

QString campoTexto(const ado::Recordset& rs, const QString& columna, const vexalon2::Utiles& utiles) {
    return utiles.ValorCampo(rs.Fields(columna).Value()).text();
}

// Walks a schema rowset for a name in `columna`.
bool buscaEnEsquema(ado::Recordset& rs, const QString& columna, const QString& nombre) {
    // An empty rowset is answered here because MoveFirst raises an error in ADO when there is no
    // row to go to.
    if (rs.Bof() && rs.Eof())
        return false;
    rs.MoveFirst();
    while (!rs.Eof()) {
        if (sameObjectName(rs.Fields(columna).Value().text(), nombre))
            return true;
        rs.MoveNext();
    }
    return false;
}

// Holds the function that supplies the user name for GrabaAuxErr. It is empty until
// setUsuarioLogeadoSource assigns through this reference. As a local static it is constructed on
// first use, so it can be set even while globals of other files are still being initialised.
std::function<QString()>& usuarioLogeado() {
    static std::function<QString()> fuente;
    return fuente;
}

// completeBaseName drops just the last extension: /opt/app/caja.v2.exe gives caja.v2. Without an
// application object there is no path to ask for, and the fixed name is used.
QString nombrePrograma() {
    QString nombre;
    if (QCoreApplication::instance())
        nombre = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return nombre.isEmpty() ? QStringLiteral("contarios") : nombre;
}

const QString kRetornos = QStringLiteral("\r\n\r\n");

QString mensajeConversion(const QString& campo) {
    return QStringLiteral("Verifique las siguientes opciones: ") + kRetornos
         + QStringLiteral("1) Ha ingresado letras donde debe ingresar numeros") + kRetornos
         + QStringLiteral("2) Debe ingresar una fecha y el formato es incorrecto") + kRetornos
         + QStringLiteral("En el campo: ") + campo;
}

void avisoCritico(const QString& texto, const QString& titulo) {
    ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Critical, titulo);
}

} // namespace

// ---- Schema ------------------------------------------------------------------------------

bool DB_Dll::ExisteTablaDB(const QString& tabla) {
    bool resultado = false;
    ado::Recordset rs;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] { rs = gCnn.OpenSchema(ado::adSchemaTables); },
            [&] { resultado = buscaEnEsquema(rs, QStringLiteral("TABLE_NAME"), tabla); },
        },
        [&](const core::VbError& e) { return TratamientoErrores(e, 18, QStringLiteral("VerificaCampos")); });
    // False means either that the table was not found or that its search was given up after an
    // error.
    return fin == core::StepsOutcome::Completed && resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& tabla, const QString& campo) {
    // For these providers the column is reported as present without looking, so VerCampoDB does
    // not try to add it.
    if (providerSkipsColumnCheck(gProveedor))
        return true;
    bool resultado = false;
    ado::Recordset rs;
    // The four restrictions of a columns rowset are catalog, schema, table and column. The Empty
    // ones leave schema and column open, so all columns of the table come back and buscaEnEsquema
    // picks the name out with sameObjectName.
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] { rs = gCnn.OpenSchema(ado::adSchemaColumns, {vb::Value(gDbName), vb::Value(), vb::Value(tabla), vb::Value()}); },
            [&] { resultado = buscaEnEsquema(rs, QStringLiteral("COLUMN_NAME"), campo); },
        },
        [&](const core::VbError& e) { return TratamientoErrores(e, 18, QStringLiteral("VerificaCampos")); });
    return fin == core::StepsOutcome::Completed && resultado;
}

void DB_Dll::AddField(const QString& tabla, const QString& campo, const QString& tipo, bool permiteNulos,
                      const std::optional<vb::Value>& valorDefault) {
    QString sql;
    long afectados = 0;
    core::runSteps(
        {
            [&] {
                // Stays without a value when no default was given, so AddFieldSql can tell that
                // case from a default that is an empty text.
                std::optional<QString> porDefecto;
                if (valorDefault) {
                    // A number goes in as SQL writes numbers, whatever the workstation's decimal mark.
                    porDefecto = valorDefault->isNumber() ? sqlNumberText(valorDefault->toDouble())
                                                          : valorDefault->text();
                }
                sql = AddFieldSql(tabla, campo, tipo, permiteNulos, porDefecto);
            },
            [&] { EjecutaConsultaSQL(sql, &afectados); },
        },
        [&](const core::VbError& e) { return TratamientoErrores(e, 18, QStringLiteral("errAddField")); });
}

bool DB_Dll::VerCampoDB(const QString& tabla, const QString& campo, bool agregar, const QString& tipo,
                        bool permiteNulos, const std::optional<vb::Value>& valorDefault) {
    // The tests run left to right: the column is looked up only once the table is found, and
    // AddField runs only if the column was not found and agregar is set. The method returns true
    // in every case, so its result says nothing about the schema.
    if (ExisteTablaDB(tabla) && !ExisteCampoDB(tabla, campo) && agregar)
        AddField(tabla, campo, tipo, permiteNulos, valorDefault);
    return true;
}

// ---- Errors and settings ------------------------------------------------------------------

int DB_Dll::TratamientoErrores(const core::VbError& codErr, int botones, const QString& rutina) {
    // Answering Abort here skips both the dialog and the log line that db::TratamientoErrores
    // would write.
    if (EnUnidadDeshecha())
        return core::AnswerAbort;
    return db::TratamientoErrores(codErr, gLogErr, botones, rutina);
}

QString DB_Dll::Cfg(const QString& campo, QString& valorAux) {
    QString resultado;
    QString sql;
    ado::Recordset rs;
    const QString clave = vb::Trim(campo);
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                sql = QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = ")
                    + quoteText(clave);
                // For these two keys the whole statement is upper-cased, the quoted key included:
                // a request for [Fecha Desde] searches for '[FECHA DESDE]'. Other keys are
                // searched as the caller spelled them, trimmed.
                if (clave.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0
                    || clave.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0)
                    sql = sql.toUpper();
            },
            [&] {
                AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified,
                               true);
            },
            [&] {
                // A reading that could not open was reported by the opening;
                // it has nothing to read, and says so no second time.
                if (rs.State() != ado::adStateOpen || rs.Eof()) {
                    // A missing key gives one space, not an empty string, so a caller testing for
                    // "nothing configured" has to trim first, as the THEME test below does. A read
                    // given up after an error returns an empty string instead.
                    resultado = QStringLiteral(" ");
                    valorAux.clear();
                } else {
                    resultado = campoTexto(rs, QStringLiteral("VALOR"), utiles_);
                    valorAux = campoTexto(rs, QStringLiteral("ValorAux"), utiles_);
                }
            },
            [&] {
                if (rs.State() == ado::adStateOpen)
                    CierraRecordset(rs);
            },
        },
        [&](const core::VbError& e) {
            // Only "go on" continues the read; anything else gives up on it.
            return utiles_.MuestraError(e, QStringLiteral("Cfg")) == core::AnswerIgnore ? core::AnswerIgnore
                                                                                         : core::AnswerAbort;
        });
    if (fin == core::StepsOutcome::Left) {
        CierraRecordset(rs);
        return QString();
    }
    // A missing THEME arrives here as one space, trims to nothing and becomes 1; a stored blank
    // value ends the same way.
    if (campo.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 && vb::Trim(resultado).isEmpty())
        resultado = QStringLiteral("1");
    return resultado;
}

// ---- Error helpers ----------------------------------------------------------------------------

void setUsuarioLogeadoSource(std::function<QString()> source) { usuarioLogeado() = std::move(source); }

void GrabaAuxErr(const QString& sql, const QString& proceso, long numero, const QString& descripcion, DB_Dll& base) {
    const QString elProceso = proceso.isEmpty() ? nombrePrograma() : proceso;
    // The row selected is not read: the query is there to get an updatable recordset with the
    // table's columns, on which AddNew can work. That is also why it is opened dynamic with
    // optimistic locking.
    QString texto = QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
    ado::Recordset rs;
    // Makes the step that stores one column. The name and value are captured by copy because the
    // step runs later, when the temporaries passed in are gone; rs is captured by reference, since
    // it is opened only by the first step.
    const auto campo = [&](const char* nombre, const vb::Value& valor) {
        return [&rs, nombre, valor] { rs.Fields(QString::fromLatin1(nombre)).setValue(valor); };
    };
    // The first call fetches the stored function and the second runs it. The test matters because
    // calling an empty std::function throws std::bad_function_call, which the VbError handler
    // below would not catch.
    const QString usuario = usuarioLogeado() ? usuarioLogeado()() : QString();
    // Each column is a step of its own and a VbError is answered with Ignore, so one rejected
    // value does not keep the rest of the row from being written, and trouble in recording an
    // error does not become a second error for the caller.
    core::runSteps(
        {
            [&] { base.AbrirRecordset(texto, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic, ado::adCmdUnspecified,
                                      true); },
            [&] { rs.AddNew(); },
            campo("Proceso", elProceso),
            campo("fecha", QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy HH:mm"))),
            campo("Error", vb::Value(numero)),
            campo("Descripcion", vexalon2::gUtiles().CompletaTexto(descripcion, 250)),
            campo("sql", sql),
            campo("PC", vexalon2::gEntorno().NombreEquipo()),
            campo("Usuario", usuario),
            [&] { rs.Update(); },
            [&] { base.CierraRecordset(rs); },
        },
        [](const core::VbError&) { return core::AnswerIgnore; });
}

int MensajeErrorGrabacion(const core::VbError& error, const QString& campo) {
    if (error.number() == 3421) {
        avisoCritico(mensajeConversion(campo), QStringLiteral("Error en conversion de datos"));
        return 0;
    }
    // The cause is read from the first entry of the shared connection's collection, so this has to
    // be called right after the failed save, before other work on the connection replaces those
    // entries.
    ado::Errors& errores = gBaseDatos().gCnn.Errors();
    if (errores.Count() > 0) {
        const ado::Error& primero = errores.Item(0);
        bool mostrado = true;
        switch (primero.NativeError()) {
        case 1010:
            avisoCritico(mensajeConversion(campo), QStringLiteral("Error en conversion de datos "));
            break;
        case ado::native::NullNotAllowed:
            avisoCritico(QStringLiteral("Descripcion del Error: 515 - ") + primero.Description(),
                         QStringLiteral("Error en conversion de datos - NULOS NO PERMITIDO"));
            break;
        case ado::native::DuplicateKey:
            avisoCritico(QStringLiteral("Descripcion del Error: 2627 - ") + primero.Description() + kRetornos
                             + QStringLiteral("La grabacion se ha cancelado... Cambie el campo principal e intente "
                                              "grabar nuevamente"),
                         QStringLiteral("Clave Duplicada"));
            break;
        default:
            mostrado = false;
        }
        if (mostrado) {
            // The failure has been explained, so its entries are removed and a later reader of the
            // collection does not take them for its own. An unrecognised native error keeps them
            // and goes on to ManejoErrores.
            errores.Clear();
            return 0;
        }
    }
    const int respuesta = ManejoErrores(error, EstiloErrorPorDefecto, QStringLiteral("Actualizar Datos"));
    // Only these three answers are passed on; anything else, such as the 0 ManejoErrores gives for
    // error number 0, becomes 0, the same result as after a plain message.
    return (respuesta == core::AnswerRetry || respuesta == core::AnswerIgnore || respuesta == core::AnswerAbort)
               ? respuesta
               : 0;
}

} // namespace db
