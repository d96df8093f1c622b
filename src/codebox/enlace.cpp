/*
 * Turns a table name into the table, columns and filter a search needs, in two passes over one
 * Enlace. resolverEnlace starts it with the trimmed name, enlaceCatalogo fills in the columns and
 * may replace the table, and enlaceReglasPosteriores then looks at the resulting table to add
 * filters or override columns. The second pass can set resultado again after the catalogue found
 * nothing, so a name missing from the catalogue may still be searchable. nombreCorto stands apart
 * and just shortens a name for display.
 */
#include "codebox/enlace.h"

#include "platform/companion/utiles.h"

#include <QStringList>

namespace codebox {

namespace {

bool enlaceEs(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool enlaceEnLista(const QString& a, const QStringList& lista) { return vexalon2::Utiles().EstaEnLista(a, lista); }

bool enlaceEmpieza(const QString& a, const char* prefijo) {
    return a.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive);
}

// "ID" and a name less one final "S"/"s".
QString enlaceIdSinPlural(const QString& resto) {
    // "Rubros" gives "IDRubro" and "Tareas" gives "IDTarea"; a name without a final s, such as
    // "ORIGEN", is kept whole.
    QString r = resto;
    if (r.endsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        r.chop(1);
    return QStringLiteral("ID") + r;
}

// Names here need a five-character prefix, because the catalogue derives the code column from what
// follows it: "V_TA_Bancos" gives "IDBanco". Names whose column does not follow that pattern are
// corrected one by one in the catalogue row.
const QStringList kFamiliaA = {
    "V_TA_ORIGEN",   "V_TA_DESTINO", "V_TA_CATEGORIA", "V_TA_CPRA_VTA",   "V_TA_MotivoStock",
    "V_TA_Rubros",   "V_TA_TipoArticulo", "V_TA_Unidad", "V_TA_Tareas",   "V_TA_Tecnicos",
    "V_TA_Deposito", "V_TA_MotivoCpra",   "V_TA_MotivoVta", "V_TA_Bancos", "V_TA_Cajas"};

// The same five-character prefix rule holds here, with "P_TA_" or "P_MA_": "P_TA_Grupos" gives
// "IDGrupo".
const QStringList kFamiliaB = {
    "P_TA_EstadoCivil",   "P_TA_Parentesco", "P_TA_ESTADOPOSTULANTE", "P_TA_TITULOs",       "P_TA_IDIOMAS",
    "P_TA_Areas",         "P_TA_EstadoBusqueda", "P_TA_Grupos",       "P_TA_MotivoEgreso",  "P_TA_ObraSocial",
    "P_TA_ZONARESIDENCIA", "P_MA_Empresas",  "P_TA_FormasDePago",     "P_TA_CentroMedico",  "P_TA_Categorizacion",
    "P_TA_CONOCIMIENTOS", "P_TA_NIVELESTUDIO"};

// These would also fit the general "TA_" row further down, which gives CODIGO as the code column.
// Their own row has to come first so that "TA_Rubros" gets "IDRubro".
const QStringList kFamiliaC = {"TA_Rubros", "TA_TipoArticulo", "TA_MotivoStock", "TA_Deposito",
                                                      "TA_Categoria"};

void enlaceColumnas(Enlace& e, const QString& descripcion, const QString& codigo) {
    e.descripcion = descripcion;
    e.codigo = codigo;
}

// The catalogue, first matching row winning. False when no row names it.
bool enlaceCatalogo(const QString& nombreComoVino, bool deshabilitarArticulos, Enlace& e) {
    const QString n = nombreComoVino.trimmed();
    const QString dos = QStringLiteral("Descripcion"), DES = QStringLiteral("DESCRIPCION");
    // Exact names stand before the prefix rows, and the order matters: "MA_CHOFERES" placed after
    // the "MA_" row would get Descripcion and Codigo instead of APELLIDO and CODIGO. A new exact
    // name belongs above the prefix it shares.
    if (enlaceEnLista(n, {"vt_clientes", "vt_proveedores"}))
        enlaceColumnas(e, QStringLiteral("Razon_Social"), QStringLiteral("Codigo"));
    else if (enlaceEnLista(n, {"V_TA_Cpte", "TA_COMPROBANTES"})) {
        enlaceColumnas(e, dos, QStringLiteral("Codigo"));
        e.nombreDevuelto = QStringLiteral("VT_TA_Cpte");
    } else if (enlaceEs(n, "V_TA_PERCEPCION"))
        enlaceColumnas(e, DES, QStringLiteral("IDPERCEPCION"));
    else if (enlaceEs(n, "V_TA_RETENCIONES"))
        enlaceColumnas(e, DES, QStringLiteral("IDRETENCION"));
    else if (enlaceEs(n, "V_TA_UNIDADNEGOCIO"))
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
    else if (enlaceEs(n, "V_ta_PoliticaPrecios"))
        enlaceColumnas(e, dos, QStringLiteral("codigo"));
    else if (enlaceEs(n, "V_TA_CATEGORIAARTICULO"))
        enlaceColumnas(e, DES, QStringLiteral("idcategoria"));
    else if (enlaceEnLista(n, kFamiliaA)) {
        // The derived name is a default that the exceptions below replace: "V_TA_Cajas" would give
        // "IDCaja", but its column is "IDCajas".
        QString codigo = enlaceIdSinPlural(n.mid(5));
        if (enlaceEs(n, "V_TA_CPRA_VTA"))
            codigo = QStringLiteral("IDCOND_CPRA_VTA");
        else if (enlaceEs(n, "V_TA_TipoArticulo"))
            codigo = QStringLiteral("IDTIPO");
        else if (enlaceEs(n, "V_TA_Cajas"))
            codigo = QStringLiteral("IDCajas");
        enlaceColumnas(e, enlaceEs(n, "V_TA_Tecnicos") ? QStringLiteral("NOMBRE") : DES, codigo);
    } else if (enlaceEnLista(n, kFamiliaB)) {
        // "P_TA_Areas" keeps its final s and gives "IDAreas", while the rest of the family loses
        // it.
        const QString codigo = enlaceEs(n, "P_TA_Areas") ? QStringLiteral("ID") + n.mid(5) : enlaceIdSinPlural(n.mid(5));
        enlaceColumnas(e, enlaceEs(n, "P_MA_Empresas") ? QStringLiteral("NombreEmpresa") : dos, codigo);
    } else if (enlaceEs(n, "P_SINDICATOS"))
        enlaceColumnas(e, dos, QStringLiteral("IdSindicato"));
    else if (enlaceEs(n, "P_TA_Funciones"))
        enlaceColumnas(e, DES, QStringLiteral("ID") + n.mid(5));
    else if (enlaceEnLista(n, kFamiliaC)) {
        const int ta = n.indexOf(QLatin1String("TA_"), 0, Qt::CaseInsensitive);
        const QString codigo = enlaceEs(n, "TA_TipoArticulo") ? QStringLiteral("IDTIPO") : enlaceIdSinPlural(n.mid(ta + 3));
        enlaceColumnas(e, DES, codigo);
    } else if (enlaceEs(n, "P_MA_Clientes"))
        enlaceColumnas(e, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"));
    else if (enlaceEs(n, "TA_Cpte"))
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
    else if (enlaceEs(n, "V_MA_MANTENIMIENTOS"))
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
    else if (enlaceEs(n, "V_TA_VENDEDORES"))
        enlaceColumnas(e, QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"));
    else if (enlaceEs(n, "V_MA_ARTICULOS")) {
        enlaceColumnas(e, DES, enlaceIdSinPlural(n.mid(5)));
        // The columns are filled in even when the search is switched off; the flag is what makes
        // resolverEnlace stop and answer false.
        if (deshabilitarArticulos)
            e.articulosDeshabilitados = true;
    } else if (enlaceEs(n, "V_MV_COTIZAR"))
        enlaceColumnas(e, QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"));
    else if (enlaceEs(n, "MA_ARTICULOS"))
        enlaceColumnas(e, DES, enlaceIdSinPlural(n.mid(3)));
    else if (enlaceEs(n, "MA_MODELOS"))
        enlaceColumnas(e, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    else if (enlaceEs(n, "MA_CHOFERES"))
        enlaceColumnas(e, QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"));
    else if (enlaceEs(n, "MA_DESTINATARIOS"))
        enlaceColumnas(e, QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"));
    else if (enlaceEs(n, "MA_VEHICULOS"))
        // A vehicle is found by its plate or by its brand: one column each,
        // so the search stays a valid statement.
        enlaceColumnas(e, QStringLiteral("MARCA"), QStringLiteral("PATENTE"));
    else if (enlaceEs(n, "MV_EJERCICIOS"))
        enlaceColumnas(e, DES, QStringLiteral("PERIODO"));
    else if (enlaceEs(n, "TA_USUARIOS"))
        enlaceColumnas(e, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    else if (n.mid(0, 3).compare(QLatin1String("TA_"), Qt::CaseInsensitive) == 0 ||
             n.mid(4, 3).compare(QLatin1String("TA_"), Qt::CaseInsensitive) == 0) {
        // Catches names with "TA_" at the start or after four characters, as in "FIS_TA_...". A
        // "V_TA_" name has it after two, so it does not land here and needs a row of its own.
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
        QString t = e.tabla;
        bool cambia = false;
        // The prefix goes first so that the next test sees the bare name: "FIS_TA_COMPROBANTES_1"
        // becomes "TA_COMPROBANTES_1" and then "TA_COMPROBANTES". The caller's variable is
        // rewritten only if one of the steps changed the table.
        if (enlaceEmpieza(t, "FIS_")) {
            t = t.mid(4);
            cambia = true;
        }
        if (enlaceEs(t, "TA_COMPROBANTES_1")) {
            t = QStringLiteral("TA_COMPROBANTES");
            cambia = true;
        }
        if (cambia) {
            e.tabla = t;
            e.nombreDevuelto = t;
        }
    } else if (enlaceEmpieza(n, "MA_")) {
        // Six characters choose the description column: "MA_CLIENTES" begins with "MA_CLI" and
        // uses Razon_Social, while "MA_CUENTAS" uses Descripcion.
        const QString seis = n.left(6);
        const bool razon = enlaceEnLista(seis, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE", "MA_CLI"});
        enlaceColumnas(e, razon ? QStringLiteral("Razon_Social") : dos, QStringLiteral("Codigo"));
    } else if (enlaceEmpieza(n, "[MA")) {
        // Other "[MA" names still count as found but leave both columns unset, which keeps those
        // of the previous binding. The "MV_" row below does the same.
        if (enlaceEs(n.left(6), "[MA_CA"))
            enlaceColumnas(e, QStringLiteral("nombre"), QStringLiteral("Codigo"));
    } else if (enlaceEmpieza(n, "MV_")) {
        if (enlaceEs(n.left(6), "MV_PRO"))
            enlaceColumnas(e, QStringLiteral("ASUNTO"), QStringLiteral("ID"));
    } else if (enlaceEnLista(n, {"SERIE", "MPAGO"})) {
        enlaceColumnas(e, dos, QStringLiteral("CodigoOpcional"));
        e.tabla = QStringLiteral("VT_MP_PAGOS");
    } else if (enlaceEs(n, "TC")) {
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
        e.tabla = QStringLiteral("TA_COMPROBANTES");
        e.nombreDevuelto = e.tabla;
    } else if (enlaceEs(n, "V_TA_MOTIVOS")) {
        enlaceColumnas(e, DES, QStringLiteral("CODIGO"));
        // Puts back the name exactly as passed, outer blanks included, in place of the trimmed
        // one.
        e.tabla = nombreComoVino;
    } else if (enlaceEs(n, "FECHA")) {
        e.modoFecha = true;
    } else {
        // Nothing in e has been touched at this point. "V_TA_FAMILIAS" ends here, for example, and
        // gets its columns and a true resultado from enlaceReglasPosteriores.
        return false;
    }
    return true;
}

// The rules on the table as it stands after the catalogue.
void enlaceReglasPosteriores(const QString& nombre, Enlace& e) {
    // Works on the table left by the catalogue, not on the name passed in. The filters set below
    // start with "and" because sentenciaBusqueda pastes them after a parenthesised condition.
    const QString t = e.tabla;
    if (enlaceEs(t, "MA_CUENTAS_CAJAYBANCO")) {
        e.tabla = QStringLiteral("MA_CUENTAS");
        e.filtro = QStringLiteral("and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1");
        e.resultado = true;
    } else if (enlaceEs(t, "MA_CUENTAS")) {
        e.filtro = QStringLiteral(" and Dada_De_Baja = 0 ");
        e.resultado = true;
    } else if (enlaceEs(t, "MA_CUENTAS/SOLOIMPUTABLES")) {
        // The part after the slash only selects this filter. It has to be dropped from the table,
        // since the name goes into the SQL as it stands.
        e.tabla = QStringLiteral("MA_CUENTAS");
        e.filtro = QStringLiteral(" and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR MEDIODEPAGO = '' OR "
                                  "MEDIODEPAGO = 'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = 'RB')  AND TITULO = 0 AND "
                                  "Dada_De_Baja = 0 ");
        e.resultado = true;
    } else if (enlaceEnLista(t, {"VT_PROVEEDORES", "VT_CLIENTES"})) {
        // resultado is not set here: both names have a catalogue row, so it is already true.
        e.filtro = QStringLiteral("and Dada_De_Baja = 0");
        e.restriccionVendedor = true;
    } else if (enlaceEnLista(t, {"V_MA_ARTICULOS", "VT_MA_ARTICULOS"})) {
        e.filtro = QStringLiteral("and SUSPENDIDO = 0");
        e.resultado = true;
    } else if (enlaceEs(t, "MA_CONTACTOS")) {
        // Replaces the Razon_Social and Codigo that the catalogue's "MA_CON" prefix gave this
        // table.
        enlaceColumnas(e, QStringLiteral("Nombre_y_Apellido"), QStringLiteral("IdContacto"));
        e.resultado = true;
    } else if (enlaceEs(t, "V_TA_FAMILIAS")) {
        enlaceColumnas(e, QStringLiteral("DESCRIPCION"), QStringLiteral("IDFAMILIA"));
        e.tabla = nombre;
        e.resultado = true;
    }
}

} // namespace

Enlace resolverEnlace(const QString& nombre, bool deshabilitarArticulos) {
    Enlace e;
    e.tabla = nombre.trimmed();
    e.resultado = true;
    // Names are looked up without their outer blanks: a host's padded
    // variable names the same table.
    if (!enlaceCatalogo(nombre, deshabilitarArticulos, e))
        e.resultado = false;
    // Has to return before the later rules: they match V_MA_ARTICULOS as well and would set
    // resultado back to true.
    if (e.articulosDeshabilitados) {
        e.resultado = false;
        return e;
    }
    enlaceReglasPosteriores(nombre, e);
    return e;
}

QString nombreCorto(const QString& tabla) {
    QString t = tabla;
    // The longer prefixes go first; taking "ta_" out of "V_TA_Rubros" before "v_ta_" would leave
    // "V_Rubros". The text is removed wherever it occurs, so "P_TA_Areas" gives "P_Areas".
    for (const char* prefijo : {"v_ta_", "v_ma_", "ta_", "ma_"})
        t.remove(QLatin1String(prefijo), Qt::CaseInsensitive);
    return t;
}

} // namespace codebox
