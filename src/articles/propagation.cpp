/*
 * Carries inserted, changed or deleted rows from the local database to other databases: the points
 * of sale listed in V_TA_TPV and one group database named in the settings. ActualizaGEmpresas
 * checks that the rows are identified by their keys and starts Propagacion, which visits one
 * target after another and chooses between INSERT and UPDATE by looking for the row there. Targets
 * share the single connection object of gBaseDestino, so they can only be served in turn. A
 * refused statement is recorded and ends that target alone, while a "leave" answer in the error
 * dialog throws SalirDePropagacion and ends the whole run.
 */
#include "articles/propagation.h"

#include "app/applogin.h"
#include "app/display.h"
#include "app/settings.h"
#include "app/settingsdb.h"
#include "app/texto.h"
#include "articles/propagation_keys.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace articles::propagation {

namespace {

// Holds the slot apart from gBaseDestino so that releaseBaseDestino can empty it without first
// creating a connection object.
std::unique_ptr<db::DB_Dll>& ranuraBaseDestino()
{
    static std::unique_ptr<db::DB_Dll> b;
    return b;
}

bool mismoNombrePropagacion(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool nombreEnListaPropagacion(const QString& nombre, std::initializer_list<const char*> lista)
{
    for (const char* n : lista)
        if (mismoNombrePropagacion(nombre, QString::fromLatin1(n)))
            return true;
    return false;
}

// The V_TA_TPV column that withdraws a point of sale from the table's group;
// "" for the settings table (sent to every point of sale); nothing for a
// table that no point of sale takes.
std::optional<QString> columnaExclusionPuntoDeVenta(const QString& tabla)
{
    if (nombreEnListaPropagacion(tabla, {"V_MA_ARTICULOS", "V_MA_INSUMOS", "S_TA_EQUIV", "V_MA_ARTCATREL"}))
        return QStringLiteral("OL_ExceptoArticulos");
    if (nombreEnListaPropagacion(tabla, {"V_MA_PRECIOS", "V_MA_PRECIOSCAB", "V_MA_Precios_Borrador"}))
        return QStringLiteral("OL_ExceptoPrecios");
    if (nombreEnListaPropagacion(tabla, {"MA_CUENTAS", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CUENTASADIC", "MA_CLAVEPIN"}))
        return QStringLiteral("OL_ExceptoCuentas");
    if (nombreEnListaPropagacion(
            tabla, {"TA_CCOSTO", "TA_CONDIVA", "TA_CUENTASIVA", "TA_ESTADOS", "TA_MONEDAS", "TA_PAISES", "TA_TAREAS",
                    "TA_TIPODOCUMENTO", "TA_TIPOVEHICULO", "TA_USUARIOS", "V_TA_BANCOS", "V_TA_CAJAS",
                    "V_TA_CATEGORIA", "V_TA_COLORES", "V_TA_CPRA_VTA", "V_TA_CPRA_VTADIAS", "V_TA_DEPOSITO",
                    "V_TA_FAMILIAS", "V_TA_INPUT_COMPRAS", "V_TA_INPUT_VENTAS", "V_TA_MOTIVOCPRA", "V_TA_MOTIVOVTA",
                    "V_TA_MOTIVOSTOCK", "V_TA_PERCEPCION", "V_TA_ORIGEN", "V_TA_RUBROS", "V_TA_STATUS",
                    "V_TA_TAREAS", "V_TA_TECNICOS", "V_TA_UNIDAD", "V_TA_UNIDADNEGOCIO", "V_TA_VENDEDORES"}))
        return QStringLiteral("OL_ExceptoTablas");
    // The empty text and "no value" mean different things to the callers, so they must test
    // whether a value is present before testing whether it is empty.
    if (mismoNombrePropagacion(tabla, QStringLiteral("TA_CONFIGURACION")))
        return QString();
    return std::nullopt;
}

// Tables read as themselves in the target, not through a restricted view.
bool leidaSinVistaRestringida(const QString& tabla)
{
    return nombreEnListaPropagacion(tabla, {"MA_CUENTAS", "V_TA_DEPOSITO", "MV_ASIENTOS", "V_TA_FAMILIAS", "V_TA_CAJAS"});
}

// The mask has one character per operation: position 0 inserts, 1 updates, 2 deletes. "110" allows
// inserts and updates but no deletes, and a position beyond the end of a short mask counts as
// denied.
bool permitido(const QString& mascara, int posicion)
{
    return mascara.size() > posicion && mascara.at(posicion) == u'1';
}

// Leaves the whole propagation (the error dialog was answered "leave").
struct SalirDePropagacion {};

// One row to carry: its table and the condition that picks it out.
struct FilaAEnviar {
    QString tabla;
    // Appended directly after the table name in the statements, so it has to bring its own leading
    // blank and WHERE.
    QString condicion;
};

// Serves one run: the rows and the action stay fixed while the targets change. Its methods return
// true for "go on with this target", which includes rows skipped on purpose, and false only after
// a refusal has been reported.
class Propagacion {
public:
    Propagacion(std::vector<FilaAEnviar> filas, long accion) : filas_(std::move(filas)), accion_(accion) {}

    // Points of sale come first, then the group database. Both paths meet in aDestino, with a
    // fixed mask for points of sale and the configured one for the group.
    void run()
    {
        db::DB_Dll& local = db::gBaseDatos();
        ado::Recordset lista;
        bool algunaVaAPuntosDeVenta = false;
        for (const FilaAEnviar& f : filas_)
            algunaVaAPuntosDeVenta = algunaVaAPuntosDeVenta || columnaExclusionPuntoDeVenta(f.tabla).has_value();
        paso([&] {
            QString sql = QStringLiteral(
                "SELECT * FROM V_TA_TPV  with(nolock)  WHERE INTERNET = 0 AND BAJA = 0 ORDER BY CODIGO ");
            local.AbrirRecordset(sql, lista);
        });
        // The state is tested because an error in opening the list may have been answered with
        // something other than "leave", and then the list is not open.
        while (algunaVaAPuntosDeVenta && lista.State() == ado::adStateOpen && !lista.Eof()) {
            // Visiting and advancing are separate steps: if a visit fails and the user goes on,
            // MoveNext still runs. In a single step the failure would skip it and the same point
            // of sale would come round again.
            paso([&] { visitaPuntoDeVenta(lista); });
            paso([&] { lista.MoveNext(); });
        }
        if (lista.State() == ado::adStateOpen)
            local.CierraRecordset(lista);

        // These pointers refer into filas_, which must not be changed or resized while the run
        // lasts.
        std::vector<const FilaAEnviar*> delGrupo;
        for (const FilaAEnviar& f : filas_)
            if (TablaCompartidaEnGrupo(f.tabla))
                delGrupo.push_back(&f);
        if (!delGrupo.empty()) {
            QString mascara, servidor, base, usuario;
            paso([&] {
                mascara = app::Cfg(QStringLiteral("GRP_Tipos"));
                servidor = app::Cfg(QStringLiteral("GRP_Server"));
                base = app::Cfg(QStringLiteral("GRP_Base"));
                usuario = app::Cfg(QStringLiteral("GRP_User"));
            });
            aDestino(servidor, base, usuario, mascara, delGrupo);
        }
    }

private:
    // Runs one step under the error dialog and unwinds the whole run when the answer is to leave.
    // After other answers execution continues behind the step, whose work may not have been done;
    // that is why callers check recordset states and empty results afterwards.
    void paso(const core::Step& s)
    {
        const core::ErrorAnswer alFallar = [](const core::VbError& e) {
            return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("ActualizaGEmpresas"));
        };
        if (!core::runStep(s, alFallar))
            throw SalirDePropagacion{};
    }

    void visitaPuntoDeVenta(const ado::Recordset& lista)
    {
        // The rows of the tables this point of sale takes; Null counts as
        // not excluded.
        std::vector<const FilaAEnviar*> suyas;
        for (const FilaAEnviar& f : filas_) {
            const std::optional<QString> exclusion = columnaExclusionPuntoDeVenta(f.tabla);
            if (!exclusion)
                continue;
            if (!exclusion->isEmpty()) {
                const vb::Value excluido = lista.Fields(*exclusion).Value();
                // The exclusion column may arrive as a boolean or as a number; true, 1 or -1
                // exclude the point of sale, and values of other types do not.
                if (excluido.isBoolean() ? excluido.toBool() : (excluido.isNumber() && excluido.toDouble() != 0.0))
                    continue;
            }
            suyas.push_back(&f);
        }
        // Without rows for it the point of sale is not contacted, so being unreachable raises no
        // message.
        if (suyas.empty())
            return;
        const QString descripcion = lista.Fields(QStringLiteral("Descripcion")).Value().text();
        const QString server = lista.Fields(QStringLiteral("Server")).Value().text().trimmed();
        const QString dbname = lista.Fields(QStringLiteral("Dbname")).Value().text().trimmed();
        const QString usuario = lista.Fields(QStringLiteral("Usuario")).Value().text();
        const QString codigo = lista.Fields(QStringLiteral("CODIGO")).Value().text();
        const auto inalcanzable = [&] {
            ui::msgBox(QStringLiteral("No se pudo conectar al Punto de ventas ") + descripcion, ui::Buttons::OK,
                       ui::Icon::Information, QStringLiteral("Aviso al operador"));
        };
        // Without its own server or database a point of sale cannot be
        // reached: the group's settings or the statistics server would stand
        // in for it and receive its rows.
        if (server.isEmpty() || dbname.isEmpty()) {
            inalcanzable();
            return;
        }
        const LoginDestino login = loginDestino(dbname);
        // Used here to find out whether the point of sale answers. The rows do not travel on this
        // connection, which is closed again below; aDestino opens its own on gBaseDestino.
        if (!app::ConexionBaseRemota(server, dbname, login.usuario, login.clave, codigo, QString(), true)) {
            inalcanzable();
            return;
        }
        db::DB_Dll& remota = app::gBaseRemota();
        remota.gCnn.Close();
        remota.gOpenFlag = false;
        // The mask "111" allows inserts, updates and deletes at a point of sale; GRP_Tipos governs
        // only the group database.
        aDestino(servidorDestino(server), dbname, usuario, QStringLiteral("111"), suyas);
    }

    // One target, connected once for all its rows. After a refused
    // statement the target gets none of the rest: it has been recorded and
    // told once.
    void aDestino(QString servidor, QString base, QString usuario, const QString& mascara,
                  const std::vector<const FilaAEnviar*>& filas)
    {
        // ConectarGrupoEmpresas opens this same object, so its gOpenFlag tells the outcome. The
        // server and database texts are this method's own copies and may be filled in by that
        // call, which lets the message below name what was really tried.
        db::DB_Dll& destino = gBaseDestino();
        paso([&] { ConectarGrupoEmpresas(servidor, base, usuario); });
        if (!destino.gOpenFlag) {
            // The open has told the user already; the row keeps the trace.
            db::GrabaAuxErr(QString(), procesoDestino(), 0,
                            QStringLiteral("No se pudo conectar a la base de datos ") + base
                                + QStringLiteral(" Server: ") + servidor);
            return;
        }
        for (const FilaAEnviar* f : filas)
            if (!aDestino(*f, mascara))
                return;
    }

    // One row in the connected target; false when the target refused it.
    bool aDestino(const FilaAEnviar& fila, const QString& mascara)
    {
        db::DB_Dll& destino = gBaseDestino();
        const QString& tabla = fila.tabla;
        QString columnas;
        QString tipos;
        // The column list comes from the target, not from the local table, so a target with fewer
        // columns receives only those it has. tipos is filled in parallel with the returned names.
        paso([&] {
            columnas = VerificaCampos(tabla, destino, QStringLiteral("ID"), QStringLiteral("IMAGEN"),
                                      QStringLiteral("TRANSMISION"), QStringLiteral("RECEPCION"), false, tipos,
                                      QStringLiteral("OBSERVACIONES"));
        });
        // A delete that the mask denies counts as handled, so the following rows still go on. The
        // column list plays no part in deletes.
        if (accion_ == 3)
            return !permitido(mascara, 2) || envia(sqlDeletePropagado(tabla, fila.condicion), false);
        if (accion_ != 1 && accion_ != 2)
            return true;
        // The list is empty when the target has no such table, and also when VerificaCampos
        // failed. No statement exists yet, so the record gets an empty text and number 0, and the
        // target receives no further rows.
        if (columnas.isEmpty()) {
            fallo(QString(), 0, QStringLiteral("La tabla ") + tabla + QStringLiteral(" no existe en la base de datos."),
                  false);
            return false;
        }
        columnas = columnasPropagables(columnas, tipos);

        ado::Recordset presente;
        // Looks for the row in the target. The recordset also supplies the current values that
        // actualiza compares, so it must stay open until the row has been dealt with.
        paso([&] {
            QString sql = QStringLiteral("SELECT * FROM ")
                + (leidaSinVistaRestringida(tabla) ? QStringLiteral("@admin_") : QString()) + tabla + fila.condicion;
            destino.AbrirRecordset(sql, presente);
        });
        // The row is passed over, and the target's remaining rows are still tried.
        if (presente.State() != ado::adStateOpen)
            return true;
        bool bien = true;
        // What the target holds decides, not accion_: an added row that is already there is
        // updated, and a changed row that is missing is inserted. Each case needs its own
        // permission in the mask; a denied one leaves bien true.
        if (presente.Eof()) {
            if (permitido(mascara, 0))
                bien = inserta(fila, columnas);
        } else if (permitido(mascara, 1)) {
            bien = actualiza(fila, presente);
        }
        destino.CierraRecordset(presente);
        return bien;
    }

    // Drops columns of binary types by walking the two lists in step. With names
    // "CODIGO,FOTO,PRECIO" and types "200,205,6" the result is "CODIGO,PRECIO", since 205 is
    // adLongVarBinary. A name without a matching type is kept.
    static QString columnasPropagables(const QString& columnas, const QString& tipos)
    {
        const QStringList nombres = columnas.split(QLatin1Char(','));
        const QStringList codigos = tipos.split(QLatin1Char(','));
        QStringList out;
        for (qsizetype i = 0; i < nombres.size(); ++i)
            if (i >= codigos.size() || tipoPropagable(codigos.at(i).toLong()))
                out << nombres.at(i);
        return out.join(QLatin1Char(','));
    }

    // Uses the same column list for reading the local row and for the INSERT, which is what keeps
    // names and values in the same order. A column that exists only in the target makes the local
    // SELECT fail.
    bool inserta(const FilaAEnviar& f, const QString& columnas)
    {
        db::DB_Dll& local = db::gBaseDatos();
        ado::Recordset fila;
        paso([&] {
            QString sql = QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM [") + local.gDbName
                + QStringLiteral("].DBO.") + f.tabla + f.condicion;
            local.AbrirRecordset(sql, fila);
        });
        if (fila.State() != ado::adStateOpen)
            return true;
        QString valores;
        bool hayFila = false;
        // The condition is expected to pick one row. valores is replaced on each round, so with
        // several matches only the last row is sent.
        while (!fila.Eof()) {
            ui::port().processEvents();
            paso([&] {
                QStringList lista;
                const ado::Fields campos = fila.Fields();
                for (long i = 0; i < campos.Count(); ++i)
                    lista << valorPropagado(campos.Item(i).Value(), campos.Item(i).Type());
                valores = lista.join(QLatin1Char(','));
                hayFila = true;
            });
            paso([&] { fila.MoveNext(); });
        }
        local.CierraRecordset(fila);
        // If the row no longer exists locally nothing is sent, and that counts as success.
        return !hayFila || envia(sqlInsertPropagado(f.tabla, columnas, valores), true);
    }

    // Compares column by column and sends only the differences. It walks the target's columns and
    // fetches the local ones by name, so the order of columns may differ between the two
    // databases.
    bool actualiza(const FilaAEnviar& f, const ado::Recordset& presente)
    {
        db::DB_Dll& local = db::gBaseDatos();
        ado::Recordset fila;
        paso([&] {
            QString sql = QStringLiteral("SELECT * FROM  ") + f.tabla + f.condicion;
            local.AbrirRecordset(sql, fila);
        });
        if (fila.State() != ado::adStateOpen)
            return true;
        if (fila.Eof()) {
            local.CierraRecordset(fila);
            return true;
        }
        QString asignaciones;
        const ado::Fields enDestino = presente.Fields();
        for (long i = 0; i < enDestino.Count(); ++i) {
            // Each column is a step of its own: a target column that the local table lacks raises
            // an error for that column alone, and the others can still be compared. A return in
            // here leaves just this column out.
            paso([&] {
                const ado::Field d = enDestino.Item(i);
                const QString nombre = d.Name();
                if (nombreEnListaPropagacion(nombre, {"ID", "IMAGE", "OBSERVACIONES", "DescripcionAdicional"})
                    || !tipoPropagable(d.Type()))
                    return;
                const ado::Field l = fila.Fields(nombre);
                if (!tipoPropagable(l.Type()) || mismoValor(d.Value(), l.Value()))
                    return;
                // Each assignment ends in a comma, the last one too; sqlUpdatePropagado relies on
                // that and cuts the final one.
                asignaciones += nombre + QStringLiteral("=") + valorPropagado(l.Value(), l.Type())
                    + QStringLiteral("  , ");
            });
        }
        local.CierraRecordset(fila);
        // With no differences there is no statement. This test is also needed because an empty
        // list would produce an UPDATE with nothing after SET.
        return asignaciones.isEmpty() || envia(sqlUpdatePropagado(f.tabla, asignaciones, f.condicion), false);
    }

    // Sends one statement to the target; false (recorded and told) when it
    // is refused.
    bool envia(QString sql, bool esInsert)
    {
        db::DB_Dll& destino = gBaseDestino();
        // Success needs both a true result and an empty error collection. A statement reported as
        // done that left errors on the connection counts as refused. The first error supplies text
        // and number; the default text serves a refusal without details.
        const bool bien = destino.EjecutaConsultaSQL(sql);
        ado::Errors& errores = destino.gCnn.Errors();
        if (bien && errores.Count() == 0)
            return true;
        QString descripcion = QStringLiteral("La base de datos rechazó la sentencia.");
        long numero = 0;
        if (errores.Count() > 0) {
            descripcion = errores.Item(0).Description();
            numero = errores.Item(0).NativeError();
        }
        fallo(sql, numero, descripcion, esInsert);
        return false;
    }

    // One failed target: recorded in AUX_ERR and told; the next target goes on.
    void fallo(const QString& sql, long numero, const QString& descripcion, bool esInsert)
    {
        db::DB_Dll& destino = gBaseDestino();
        // The record is written before the message box, so the trace exists while the dialog still
        // waits for an answer. sql is empty when the failure came before a statement was built.
        db::GrabaAuxErr(sql, procesoDestino(), numero, descripcion);
        app::gCartel().CartelCerrar();
        // The flag changes only the wording and the icon; the failure is recorded the same way in
        // both cases.
        if (esInsert) {
            ui::msgBox(QStringLiteral("Error en base de datos ") + descripcion, ui::Buttons::OK, ui::Icon::Information,
                       QStringLiteral("Atencion"));
        } else {
            ui::msgBox(descripcion + QStringLiteral("\r\nNo se pudo actualizar la base de datos ") + destino.gDbName
                           + QStringLiteral(" Server: ") + destino.gServidor,
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Atención"));
        }
    }

    // Names the target by the connection object's current server, so it has to be called after
    // ConectarGrupoEmpresas has set gServidor for this target.
    static QString procesoDestino()
    {
        return app::nombrePrograma() + QStringLiteral("/") + gBaseDestino().gServidor;
    }

    std::vector<FilaAEnviar> filas_;
    // 1 and 2 both mean "bring the row up to date in the target", 3 means delete; with other
    // values no statement is sent.
    long accion_;
};

} // namespace

// Creates the object on first use; it is not connected until ConectarGrupoEmpresas opens it.
db::DB_Dll& gBaseDestino()
{
    auto& b = ranuraBaseDestino();
    if (!b)
        b = std::make_unique<db::DB_Dll>();
    return *b;
}

// References obtained earlier from gBaseDestino dangle after this, so it must not be called during
// a propagation. A later gBaseDestino call starts with a fresh object.
void releaseBaseDestino()
{
    ranuraBaseDestino().reset();
}

// User and password fall back separately, each to the database name, so an INI file may set only
// one of them. The emptiness of the password is tested after abreSiProtegido has processed it.
LoginDestino loginDestino(const QString& base)
{
    const QString ini = QStringLiteral("ZT417mx.INI");
    const QString seccion = QStringLiteral("GruposEmpresas");
    LoginDestino l;
    l.usuario = vexalon2::gArchivoIni().LeeIni(ini, seccion, QStringLiteral("Usuario"), QString()).trimmed();
    l.clave = app::abreSiProtegido(
        vexalon2::gArchivoIni().LeeIni(ini, seccion, QStringLiteral("Clave"), QString()).trimmed());
    if (l.usuario.isEmpty())
        l.usuario = base;
    if (l.clave.isEmpty())
        l.clave = base;
    return l;
}

// Fills empty arguments from the group settings and hands them back through the references. There
// is no result value: callers read gOpenFlag of gBaseDestino. The sign-in uses loginDestino, not
// usuario.
void ConectarGrupoEmpresas(QString& servidor, QString& base, QString& usuario)
{
    if (servidor.isEmpty())
        servidor = app::Cfg(QStringLiteral("GRP_Server"));
    if (base.isEmpty())
        base = app::Cfg(QStringLiteral("GRP_Base"));
    if (usuario.isEmpty())
        usuario = app::Cfg(QStringLiteral("GRP_User"));

    db::DB_Dll& d = gBaseDestino();
    // The object may still be connected to the previous target. It is closed and its flag cleared
    // first, so the flag tested further down can only speak of the new server.
    if (d.gOpenFlag) {
        d.gCnn.Close();
        d.gOpenFlag = false;
    }
    // Has to follow the filling in of base, because the login falls back to that name.
    const LoginDestino login = loginDestino(base);
    d.gServidor = servidorDestino(servidor);
    d.gDbName = base;
    d.gUsuario = login.usuario;
    d.gUserPassWord = login.clave;
    d.OpenServerADODB(false, 3, QString(), true, true);
    // The statements sent later name tables without a database, so the default database decides
    // where they land.
    if (d.gOpenFlag)
        d.gCnn.setDefaultDatabase(base);
}

// Returns the column names of a table as a comma-separated list and their ADO type codes, in the
// same order, in tipos. The five exclusions ignore case, and empty ones exclude nothing. After a
// failure the result is empty although tipos may be partly filled, so callers must judge by the
// result.
QString VerificaCampos(const QString& tabla, db::DB_Dll& db, const QString& excluir1, const QString& excluir2,
                       const QString& excluir3, const QString& excluir4, bool conCorchetes, QString& tipos,
                       const QString& excluir5)
{
    tipos.clear();
    QString resultado;
    ado::Recordset rs;
    const QString excluidos[] = {excluir1, excluir2, excluir3, excluir4, excluir5};
    const auto excluido = [&](const QString& nombre) {
        for (const QString& e : excluidos)
            if (!e.isEmpty() && mismoNombrePropagacion(e, nombre))
                return true;
        return false;
    };
    const core::StepsOutcome r = core::runSteps(
        {
            [&] {
                // The restrictions are catalog, schema, table and column; the two empty values
                // leave schema and column open. db.gDbName must already name the right database.
                rs = db.gCnn.OpenSchema(ado::adSchemaColumns,
                                        {vb::Value(db.gDbName), vb::Value(), vb::Value(tabla), vb::Value()});
            },
            [&] {
                while (rs.State() == ado::adStateOpen && !rs.Eof()) {
                    const QString nombre = rs.Fields(QStringLiteral("COLUMN_NAME")).Value().text();
                    // Name and type are added under the same condition, which keeps the two lists
                    // the same length for columnasPropagables to pair by position.
                    if (!excluido(nombre)) {
                        const QString escrito = conCorchetes ? QLatin1Char('[') + nombre + QLatin1Char(']') : nombre;
                        resultado += resultado.trimmed().isEmpty() ? escrito : QLatin1Char(',') + escrito;
                        const QString tipo = rs.Fields(QStringLiteral("DATA_TYPE")).Value().text();
                        tipos += tipos.isEmpty() ? tipo : QLatin1Char(',') + tipo;
                    }
                    rs.MoveNext();
                }
            },
        },
        [](const core::VbError& e) {
            return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("VerificaCampos"));
        });
    // A step that failed between opening and the end of the loop leaves the recordset open, so
    // closing is done outside the steps.
    if (rs.State() == ado::adStateOpen)
        rs.Close();
    return r == core::StepsOutcome::Completed ? resultado : QString();
}

// Inserts and updates both filter through this test, so a type added here is left out of both.
bool tipoPropagable(long tipoAdo)
{
    return tipoAdo != ado::adBinary && tipoAdo != ado::adVarBinary && tipoAdo != ado::adLongVarBinary;
}

// Turns a value into the text that stands in the SQL statement. The column's type chooses the
// form, and Null is handled first because it is written the same way for all types.
QString valorPropagado(const vb::Value& valor, long tipoAdo)
{
    if (valor.isNull())
        return QStringLiteral("NULL");
    const int tipo = int(tipoAdo);
    if (db::ADOBoolean(tipo)) {
        // In a boolean column an empty value becomes 0 and not NULL, a real boolean is taken
        // directly, and other values are interpreted through their text.
        const QString texto = valor.isEmpty() ? QString() : valor.text();
        if (texto.isEmpty())
            return QStringLiteral("0");
        const bool verdadero = valor.isBoolean() ? valor.toBool() : app::TextoABooleano(texto, true);
        return verdadero ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (db::ADOCurrency(tipo) || db::ADONumeric(tipo)) {
        // Currency is kept out of the conversion to double and goes to SQLValue, as do values in
        // numeric columns that are not numbers.
        if (valor.isNumber() && valor.type() != vb::Value::Type::Currency)
            return db::sqlNumberText(valor.toDouble());
        return db::SQLValue(valor, QStringLiteral("@"));
    }
    // A date column whose value is not a date falls through to the quoted text below.
    if (db::adodate(tipo) && valor.isDate())
        return db::SQLValue(valor);
    return db::quoteText(valor.isEmpty() ? QString() : valor.text());
}

// Decides whether actualiza leaves a column out, so a false "equal" would lose a change and a
// false "different" would only send it needlessly. Null and Empty count as the same; when just one
// side is missing, the values differ.
bool mismoValor(const vb::Value& destino, const vb::Value& local)
{
    const bool sinDestino = destino.isNull() || destino.isEmpty();
    const bool sinLocal = local.isNull() || local.isEmpty();
    if (sinDestino || sinLocal)
        return sinDestino && sinLocal;
    // Comes before the number test because one database may hold a boolean where the other holds a
    // number; if either side is boolean, both are compared as such. Texts, at the end, are
    // compared with case, so "abc" and "ABC" differ.
    if (destino.isBoolean() || local.isBoolean())
        return destino.toBool() == local.toBool();
    if (destino.isNumber() && local.isNumber())
        return destino.toDouble() == local.toDouble();
    if (destino.isDate() && local.isDate())
        return destino.text() == local.text();
    return destino.text() == local.text();
}

// Columns and values are joined as given, so both lists must have the same length and order: "A,B"
// and "1,2" give "INSERT INTO T(A,B)  VALUES (1,2)".
QString sqlInsertPropagado(const QString& tabla, const QString& columnas, const QString& valores)
{
    return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral("(") + columnas + QStringLiteral(") ")
        + QStringLiteral(" VALUES (") + valores + QStringLiteral(")");
}

QString sqlUpdatePropagado(const QString& tabla, QString asignaciones, const QString& condicion)
{
    // Trimming must come before the cut: "A=1  , B=2  , " ends in a blank, and without trimming
    // chop would remove that blank and leave the comma. The list must not be empty and must end in
    // a comma.
    asignaciones = asignaciones.trimmed();
    asignaciones.chop(1);
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones + condicion;
}

// Adds no WHERE of its own; with an empty condition the statement would cover the whole table.
// ActualizaGEmpresas refuses such rows beforehand.
QString sqlDeletePropagado(const QString& tabla, const QString& condicion)
{
    return QStringLiteral("DELETE ") + tabla + condicion;
}

// The rows are all checked before the first one is sent. A single row without a complete key stops
// the batch with one message, so no target receives part of it.
void ActualizaGEmpresas(std::vector<FilaPropagada> filas, long accion)
{
    std::vector<FilaAEnviar> enviar;
    for (FilaPropagada& f : filas) {
        // The mark is removed first because the key fields and the lists of tables are looked up
        // by the plain name.
        f.tabla = sinMarcaAdmin(f.tabla);
        const std::array<QString, 8> campos = CamposClaveTabla(f.tabla);
        bool claveCompleta = true;
        // A value given at a position where the table has no key field cannot be tied to a column,
        // so the row counts as not identified. For instance, a second value for a table whose
        // campos[1] is empty is refused.
        for (size_t k = 0; k < f.valoresClave.size(); ++k)
            if (!f.valoresClave[k].isEmpty() && campos[k].isEmpty())
                claveCompleta = false;
        const QString condicionDeClave = condicionClave(campos, f.valoresClave, f.condicion);
        // A statement without its key would reach every row of every target.
        if (accion >= 1 && accion <= 3 && (condicionDeClave.isEmpty() || !claveCompleta)) {
            ui::msgBox(QStringLiteral("No se actualizaron las otras bases de datos: la fila de ") + f.tabla
                           + QStringLiteral(" no está identificada por su clave."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al operador"));
            return;
        }
        enviar.push_back({f.tabla, condicionDeClave});
    }
    // Leaving is the user's own answer in the error dialog, so the exception ends here without
    // another message. Statements already sent to earlier targets stay in effect.
    try {
        Propagacion(std::move(enviar), accion).run();
    } catch (const SalirDePropagacion&) {
    }
}

void ActualizaGEmpresas(QString& tabla, long accion, const std::array<QString, 6>& valoresClave,
                        const QString& condicion)
{
    // The caller's own variable is changed too: it holds the name without the mark when this
    // returns.
    tabla = sinMarcaAdmin(tabla);
    ActualizaGEmpresas({FilaPropagada{tabla, valoresClave, condicion}}, accion);
}

} // namespace articles::propagation
