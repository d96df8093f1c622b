/*
 * Works out whether a table is shared with the company group, which columns identify one of its
 * rows, and what WHERE clause finds that row in a target database. The key lookup drops the
 * "@ADMIN_" mark from the table name, then tries literal tables first and name patterns last, and
 * gives up to eight column names in a fixed order. The clause builder pairs those names with the
 * caller's values by position, so the order of the columns is a contract between the two. The
 * sharing decision works on a snapshot of the group settings, which a caller can pass in or let
 * the code read.
 */
#include "articles/propagation_keys.h"

#include "app/globals.h"
#include "app/settings.h"

#include <QRegularExpression>

#include <initializer_list>
#include <vector>

namespace articles::propagation {

namespace {

// Table names arrive in mixed case and the lists below mix it too, so every whole-name match goes
// through this caseless comparison.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One table and its key columns, in the order in which callers supply the key values.
struct ExactKeys {
    const char* table;
    std::vector<const char*> columns;
};

// Tables whose key columns are named one by one.
const std::vector<ExactKeys>& exactKeys()
{
    // Built once, on the first call. Changing the order of the columns in a row would pair the
    // callers' values with the wrong columns without any error. Names with a space, such as
    // [NUMERO ASIENTO], carry their brackets here because the clause builder pastes them as they
    // stand.
    static const std::vector<ExactKeys> table = {
    {"V_TA_CategoriaArticulo", {"IdCategoria"}},
    {"s_ta_equiv", {"IDARTICULO", "IDUNIDAD", "IDUNIDAD_EQUIV"}},
    {"V_MA_ARTCATREL", {"IDARTICULO", "IDCATEGORIA"}},
    {"V_TA_INTERODBC", {"Proveedor"}},
    {"AC_VENTASDIARIA", {"UNEGOCIO", "FECHA", "IDARTICULO"}},
    {"AC_VENTASMES", {"UNEGOCIO", "FECHA", "IDARTICULO"}},
    {"ta_cai", {"cuenta", "cai", "vencimiento", "tc", "Sucursal", "Letra"}},
    {"V_TA_Cpte", {"CODIGO", "TALONARIO"}},
    {"V_TA_PERCEPCION", {"IDPERCEPCION"}},
    {"V_TA_RETENCIONES", {"IDRETENCION"}},
    {"V_ta_PoliticaPrecios", {"codigo"}},
    {"V_TA_TarifaFlete", {"IdTarifaFlete"}},
    {"V_TA_UnidadNegocio", {"Codigo"}},
    {"V_TA_FAMILIAS", {"IdFamilia"}},
    {"V_TA_FAMILIAS_USUARIOS", {"GrupoUser", "IdFamilia"}},
    {"P_SINDICATOS", {"IdSindicato"}},
    {"P_MA_Clientes", {"IDCLIENTE"}},
    {"TA_Cpte", {"CODIGO", "DESCRIPCION"}},
    {"MA_MODELOS", {"TIPO_REG", "NOMBRE", "SECUENCIA"}},
    {"MA_CHOFERES", {"CODIGO", "NOMBRES"}},
    {"MA_DESTINATARIOS", {"CODIGO", "NOMBRE"}},
    {"MA_VEHICULOS", {"PATENTE", "MODELO"}},
    {"MA_CONTACTOS_CUENTAS", {"IDCONTACTO", "CUENTA"}},
    {"MA_CONTACTOS", {"IDCONTACTO"}},
    {"MV_EJERCICIOS", {"PERIODO"}},
    {"TA_USUARIOS", {"NOMBRE", "GRUPO"}},
    {"MV_APLICACION", {"CUENTA", "TC", "SUCURSAL", "NUMERO", "LETRA", "TCO_ORIGEN", "IDCOMPROBANTE_ORIGEN", "IDCOMPROBANTE_PRINT"}},
    {"MV_ASIENTOS", {"CUENTA", "SECUENCIA", "TC", "SUCURSAL", "NUMERO", "LETRA", "[NUMERO ASIENTO]", "MES_OPERATIVO"}},
    {"MV_ASIENTOSCCOSTO", {"PERIODO", "MES_OPERATIVO", "[NUMERO ASIENTO]", "CUENTA", "SECUENCIA", "CCOSTO", "TIPO_REG"}},
    {"MA_CUENTASCCOSTO", {"CODIGO", "CCOSTO"}},
    {"MA_CUENTASCCOSTO_UNEG", {"CODIGO", "CCOSTO", "UNEGOCIO"}},
    {"MA_CUENTAS_CCDIST", {"ID"}},
    {"TA_REPORTES", {"NOMBRE"}},
    {"v_ta_input_compras", {"IdMotivoCpra", "CondIva"}},
    {"v_ta_input_ventas", {"IdMotivoVta", "CondIva"}},
    {"v_ta_colores", {"Color"}},
    {"v_ta_ctrl_chequeras", {"idbanco", "Serie", "Talonario"}},
    {"v_ta_cuentascomision", {"id"}},
    {"v_ta_interfaces", {"nombre"}},
    {"V_TA_Interfaces_Detalle", {"INTERFACE", "NOMBRE_CAMPO"}},
    {"V_TA_Interfaces_asignacionCampos", {"INTERFACE", "CAMPO_ORIGEN", "CAMPO_TABLA", "TABLA_ORIGEN", "CAMPO"}},
    {"V_TA_Interfaces_EquiSueldo", {"TIPO", "SECUENCIA"}},
    {"V_TA_Interfaces_Equivalencia", {"INTERFACE", "CAMPO_ORIGEN", "CAMPO"}},
    {"V_TA_INTERFACES_FILTROS", {"NOMBRE_INTERFACE", "CAMPO"}},
    {"v_ta_vendedores", {"idvendedor"}},
    {"v_ta_vendedorescm", {"idvendedor"}},
    {"P_MA_FAMILIAR", {"IDEMPRESA", "LEGAJO", "APELLIDO", "NOMBRE"}},
    {"P_MA_LEGAJOS", {"IDEMPRESA", "LEGAJO"}},
    {"V_MA_INSUMOS", {"IDARTICULO", "IDARTICULOINSUMO"}},
    {"V_MA_PRECIOS", {"IDLISTA", "TipoLista", "IDARTICULO"}},
    {"V_MA_PRECIOSCAB", {"IDLISTA", "TIPOLISTA"}},
    {"V_MV_STATUS", {"TC", "IDCOMPROBANTE", "IDTAREA", "FECHAHORA"}},
    {"V_MV_CPTE", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO"}},
    {"V_MV_CPTE_ELECTRONICOS", {"TC", "IDCOMPROBANTE", "IDREQUERIMIENTO"}},
    {"V_MV_CPTE_OBSERV", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA"}},
    {"V_MV_CPTEACCIONES", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO_ACCION", "FECHAHORA", "SYSTEMUSER"}},
    {"V_MV_CPTEDOC", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "DOCUMENTO"}},
    {"V_MV_CPTEENCOMISION", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "CUENTA", "IMPORTE"}},
    {"V_MV_CPTEINSUMOS", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "IDARTICULO", "SECUENCIA"}},
    {"V_MV_CPTETAREAS", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "IDTAREA", "SECUENCIA"}},
    {"V_MV_CPTETERCEROS", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "CUENTA", "DETALLE"}},
    {"C_MV_CPTE", {"TC", "IDCOMPROBANTE", "CUENTA"}},
    {"C_MV_CPTE_OBSERV", {"TC", "IDCOMPROBANTE", "CUENTA", "TIPO_OBS"}},
    {"C_MV_CPTEINSUMOS", {"TC", "IDCOMPROBANTE", "CUENTA", "IDARTICULO", "CANTIDAD"}},
    {"C_MV_CPTETAREAS", {"TC", "IDCOMPROBANTE", "CUENTA", "IDTAREA", "HORAS"}},
    {"P_MV_CTROLHORARIOS", {"IDEMPRESA", "LEGAJO", "FECHAOPERATIVA"}},
    {"P_MV_LIQUIDACIONES", {"EMPRESA", "NRO_LiQ", "LEGAJO", "PRIORIDAD", "CONCEPTO"}},
    {"P_MV_LIQUIDACIONESCAB", {"EMPRESA", "NRO_LiQ", "LEGAJO"}},
    {"V_MV_COMANDA", {"COMANDA", "IDCOMPROBANTE", "IDCOMPROBANTEG"}},
    {"V_MV_PRECIOSHIS", {"FECHAHORA", "IDARTICULO", "USUARIO"}},
    {"V_MV_STOCK", {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "SECUENCIA", "IDARTICULO"}},
    };
    return table;
}

// Fills the slots from the front and leaves the rest as empty strings, which is how a shorter key
// is told from a full one. Columns past the eighth are dropped.
std::array<QString, 8> keys(std::initializer_list<const char*> columns)
{
    std::array<QString, 8> out;
    size_t i = 0;
    for (const char* c : columns)
        if (i < out.size())
            out[i++] = QString::fromLatin1(c);
    return out;
}

// "ID" and the part of the name after the prefix, a final "S" dropped.
QString derived(const QString& name, int prefixLength, bool dropS = true)
{
    // With a prefix length of 5, "V_TA_Rubros" leaves "Rubros", loses its last letter and becomes
    // "IDRubro". Only a final S goes, in either case: "P_TA_FormasDePago" gives "IDFormasDePago".
    QString rest = name.mid(prefixLength);
    if (dropS && rest.endsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        rest.chop(1);
    return QStringLiteral("ID") + rest;
}

bool inList(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (same(name, QString::fromLatin1(n)))
            return true;
    return false;
}

} // namespace

// Takes its argument by value, so the caller's name stays as it was. The mark is removed wherever
// it occurs and in any case, not just at the start: "@ADMIN_V_TA_Rubros" gives "V_TA_Rubros".
QString sinMarcaAdmin(QString tabla)
{
    tabla.remove(QStringLiteral("@ADMIN_"), Qt::CaseInsensitive);
    return tabla;
}

// Collects the settings the sharing decision depends on, so that the decision itself reads no
// configuration. Nothing is cached here: each call asks for the values again.
GroupSettings readGroupSettings()
{
    GroupSettings s;
    s.deshabilitado = app::Cfg(QStringLiteral("GRP_Deshabilitado"));
    QString aux;
    app::Cfg(QStringLiteral("GRP_Tablas"), aux);
    s.tablas = aux;
    s.checks = app::Cfg(QStringLiteral("GRP_CHECKS"));
    s.parametroAdicional = app::gParametroAdicional;
    return s;
}

// Reads the settings afresh for each table; use the other overload to judge several tables against
// one snapshot.
bool TablaCompartidaEnGrupo(const QString& tabla)
{
    return TablaCompartidaEnGrupo(tabla, readGroupSettings());
}

// Starts from "not shared", lets the table list and a few fixed names turn that to shared, and
// lastly lets the checks withdraw it for two account tables. That last step must stay last, since
// it overrides a match in the list.
bool TablaCompartidaEnGrupo(const QString& tabla, const GroupSettings& s)
{
    // Only an explicit "0" lets the group take part; a blank setting counts as disabled and
    // outranks everything below.
    if (s.deshabilitado.trimmed() != u"0")
        return false;
    bool answer = false;
    QString list = s.tablas.trimmed();
    if (!list.isEmpty()) {
        // The search looks for the name between two bars, so that "MA_CUENTAS" is not found inside
        // "MA_CUENTASSUC". The first bar is supplied here when absent; the bar after each name
        // must be in the setting: "V_TA_Rubros|MA_CUENTAS|" becomes "|V_TA_Rubros|MA_CUENTAS|".
        if (!list.startsWith(QLatin1Char('|')))
            list.prepend(QLatin1Char('|'));
        const QString sought = QLatin1Char('|') + sinMarcaAdmin(tabla) + QLatin1Char('|');
        if (list.contains(sought, Qt::CaseInsensitive))
            answer = true;
        // Once the list holds anything, these are shared without being named in it. The test is
        // for a part of the name, so detail tables such as V_MV_CPTEINSUMOS follow V_MV_CPTE.
        if (tabla.contains(QStringLiteral("V_MV_STATUS"), Qt::CaseInsensitive)
            || tabla.contains(QStringLiteral("V_MV_CPTE"), Qt::CaseInsensitive))
            answer = true;
    }
    // These two are shared even when the list is empty.
    if (same(tabla, QStringLiteral("ma_contactos_cuentas")) || same(tabla, QStringLiteral("ma_cuentas_servicios")))
        answer = true;
    if (same(tabla, QStringLiteral("MA_CUENTAS")) || same(tabla, QStringLiteral("MA_CUENTASADIC"))) {
        const QString checks = s.checks.trimmed();
        if (!checks.isEmpty()) {
            // The additional parameter picks which position of the checks counts: the first when
            // it is "1", the third otherwise. A "0" there withdraws the sharing, and any other
            // character leaves the answer as it was. With checks "110", parameter "1" keeps the
            // answer and any other value makes it false. A text too short to have a third position
            // withdraws nothing.
            const bool extra = s.parametroAdicional == u"1";
            if (extra && checks.at(0) == u'0')
                answer = false;
            if (!extra && checks.size() >= 3 && checks.at(2) == u'0')
                answer = false;
        }
    }
    return answer;
}

// Goes from the most specific rule to the most general and returns at the first match, so a new
// exception must be placed ahead of the pattern that would otherwise catch it. A name that no rule
// knows gives eight empty strings, and such a row can then be identified only through a condition.
std::array<QString, 8> CamposClaveTabla(const QString& tablaPasada)
{
    const QString name = sinMarcaAdmin(tablaPasada);
    for (const auto& row : exactKeys()) {
        if (same(name, QString::fromLatin1(row.table))) {
            std::array<QString, 8> out;
            for (size_t i = 0; i < row.columns.size() && i < out.size(); ++i)
                out[i] = QString::fromLatin1(row.columns[i]);
            return out;
        }
    }
    std::array<QString, 8> none;
    auto one = [](const QString& c) {
        std::array<QString, 8> out;
        out[0] = c;
        return out;
    };
    // Derived names.
    if (same(name, QStringLiteral("V_TA_Cajas")))
        return one(QStringLiteral("IDCajas"));
    // Both spellings share a key that cannot be derived from the name, which would give
    // "IDTipoArticulo".
    if (same(name, QStringLiteral("V_TA_TipoArticulo")) || same(name, QStringLiteral("TA_TipoArticulo")))
        return one(QStringLiteral("IDTIPO"));
    if (same(name, QStringLiteral("V_TA_CPRA_VTA")))
        return one(QStringLiteral("IDCOND_CPRA_VTA"));
    if (inList(name, {"V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito", "V_TA_Tecnicos",
                      "V_TA_Tareas", "V_TA_Unidad", "V_TA_Rubros", "V_TA_MotivoStock", "V_TA_CATEGORIA",
                      "V_TA_DESTINO", "V_TA_ORIGEN"}))
        return one(derived(name, 5));
    // These keep their final S: "P_TA_Areas" gives "IDAreas".
    if (inList(name, {"P_TA_Areas", "P_TA_Funciones"}))
        return one(derived(name, 5, false));
    if (inList(name, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion", "P_TA_CentroMedico",
                      "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial",
                      "P_TA_MotivoEgreso", "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_IDIOMAS", "P_TA_TITULOs",
                      "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"}))
        return one(derived(name, 5));
    // Must come before the TA_ prefix rule, which would answer "CODIGO" for them. The prefix is 3
    // long here: "TA_Deposito" gives "IDDeposito".
    if (inList(name, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_Rubros"}))
        return one(derived(name, 3));
    if (same(name, QStringLiteral("V_MA_ARTICULOS")))
        return one(QStringLiteral("IDARTICULO"));
    if (same(name, QStringLiteral("MA_ARTICULOS")))
        return keys({"IDARTICULO", "DESCRIPCION"});

    // Prefix rules.
    const QString prefix3 = name.left(3).toUpper();
    // Uppercased because the comparisons below are exact. A name shorter than the prefix is
    // returned whole, so it matches no rule and ends in the empty result.
    const QString prefix6 = name.left(6).toUpper();
    if (prefix3 == u"TA_") {
        struct Named { const char* table; std::initializer_list<const char*> cols; };
        static const Named named[] = {
            {"ta_configuracion", {"Clave"}}, {"ta_cotizacion", {"FECHA_HORA"}},
            {"ta_config_form", {"Formulario", "Usuario", "TipoObjeto", "Nombre"}},
            {"TA_CONFIG_IMP_CPTE", {"tc", "letra", "usuario"}}, {"TA_LOGOS", {"IDLOGO"}},
            {"ta_cuentasiva", {"CFI_IVARI"}}, {"ta_menu", {"Menu", "Clave"}},
            {"TA_RANGOS_DATOS_ADIC", {"DESCRIPCION"}}, {"TA_TAREAS", {"USUARIO", "SISTEMA", "TAREA"}},
            {"TA_VISTAS", {"Nombre", "Campo", "TipoVista"}}, {"TA_MONEDAS_BILLETE", {"CUENTA", "DENOMINACION"}},
        };
        for (const auto& n : named)
            if (same(name, QString::fromLatin1(n.table)))
                return keys(n.cols);
        // Default for TA_ tables not named above.
        return one(QStringLiteral("CODIGO"));
    }
    if (prefix3 == u"MA_") {
        struct Named { const char* table; std::initializer_list<const char*> cols; };
        static const Named named[] = {
            {"MA_CUENTAS_USUARIOS", {"GrupoUser", "Cuenta"}}, {"MA_CUENTAS", {"codigo"}},
            {"MA_CUENTASSUC", {"CODIGO", "SUCURSAL"}}, {"MA_CUENTAS_AUTOCPTES", {"CUENTA", "SUCURSALCUENTA"}},
            {"MA_CUENTAS_SALDOS", {"CUENTA", "IDVENDEDOR"}}, {"MA_ClavePIN", {"CUENTA", "MOTIVO", "FECHASOLICITUD"}},
            {"MA_SUBDIARIOSCOMPROBANTES", {"SUBDIARIO", "TC"}}, {"MA_CALENDARIO", {"FECHA"}},
            {"MA_CASH_CONTROL", {"ID"}}, {"MA_CASH-DETALLE", {"ID"}}, {"MA_CASH_PROYECTADO", {"ID"}},
            {"MA_CASH_CTAS_PRINCIPALES", {"ID"}}, {"MA_CASH-GRUPO", {"CODIGO_CASH"}},
        };
        // The named tables go before the six-letter prefixes because they overlap: MA_CUENTASSUC
        // needs two columns, while MA_CUENTASADIC, not being listed, falls through to MA_CUE and
        // gets "CODIGO" alone.
        for (const auto& n : named)
            if (same(name, QString::fromLatin1(n.table)))
                return keys(n.cols);
        if (prefix6 == u"MA_PRO" || prefix6 == u"MA_VEN" || prefix6 == u"MA_TRA" || prefix6 == u"MA_AGE")
            return keys({"Codigo", "Razon_Social"});
        if (prefix6 == u"MA_CLI")
            return keys({"Codigo", "Codigo_sucursal"});
        if (prefix6 == u"MA_CON")
            return one(QStringLiteral("id"));
        if (prefix6 == u"MA_CUE")
            return one(QStringLiteral("CODIGO"));
        if (prefix6 == u"MA_EST")
            return one(QStringLiteral("ID"));
        return one(QStringLiteral("Codigo"));
    }
    // A bracketed name equals none of the names listed above, since the bracket takes part in the
    // comparison, so it is decided here by its first characters alone.
    if (prefix3 == u"[MA") {
        if (prefix6 == u"[MA_CA")
            return keys({"Codigo", "nombre"});
        return none;
    }
    if (prefix3 == u"MV_") {
        if (prefix6 == u"MV_PRO")
            return keys({"ID", "ASUNTO"});
        if (prefix6 == u"MV_AGE")
            return one(QStringLiteral("ID"));
        // Unlike TA_ and MA_, this family has no default key: a table outside the exact list and
        // these two prefixes stays without one.
        return none;
    }
    return none;
}

// Joins the condition and the key values into one clause with a leading space, ready to follow a
// statement. Values are pasted as they come and must already be SQL literals. With no condition
// and no values the result is empty; it must not then be used for an update or delete, which would
// reach the whole table.
QString condicionClave(const std::array<QString, 8>& campos, const std::array<QString, 6>& valores,
                       const QString& condicion)
{
    QString out;
    if (!condicion.isEmpty()) {
        // A condition that already brings its WHERE is kept as it is; a bare one gets it here.
        if (condicion.contains(QStringLiteral("WHERE "), Qt::CaseInsensitive))
            out = condicion;
        else
            out = QStringLiteral(" WHERE ") + condicion;
    }
    // There are six value slots against eight column slots, so a seventh or eighth key column can
    // be restricted only through the condition.
    for (size_t k = 0; k < valores.size(); ++k) {
        // An empty value skips its column without shifting the others. For V_MA_PRECIOS, the
        // values '1', empty and 'A7' give " WHERE IDLISTA = '1' AND IDARTICULO = 'A7'".
        if (valores[k].isEmpty())
            continue;
        out += out.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        out += campos[k] + QStringLiteral(" = ") + valores[k];
    }
    return out;
}

// Keeps what follows the first slash, port included: "abc/host:1433" gives "host:1433". Without a
// slash the trimmed text is returned whole.
QString servidorDestino(const QString& server)
{
    const QString t = server.trimmed();
    const qsizetype slash = t.indexOf(QLatin1Char('/'));
    return slash >= 0 ? t.mid(slash + 1) : t;
}

} // namespace articles::propagation
