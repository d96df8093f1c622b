/*
 * Works out from a table name which column a lookup shows, which key column it gives back and
 * which extra column goes with it, then runs the lookup and returns the chosen values.
 * definicionConsulta only computes: it walks one long chain of name tests in which the first match
 * wins. ConsultaPorTabla puts that result into its reference arguments and then has the lookup
 * object search in one of two ways, depending on whether the mask file exists. That object carries
 * the state between the steps: its CampoDevuelto and CmpsDevueltos are filled before
 * ConsultaSearch, and its ValorDevuelto and Valores are read after it.
 */
#include "lookup/consultaportabla.h"

#include "lookup/mascaras.h"

#include <QFileInfo>

namespace lookup {

namespace {

bool es(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool unoDe(const QString& t, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres)
        if (es(t, n))
            return true;
    return false;
}

bool empieza(const QString& t, const char* prefijo) { return t.startsWith(QLatin1String(prefijo), Qt::CaseInsensitive); }

// "ID" and the rest of the name, without a final S.
QString reglaId(const QString& resto, bool quitaS = true) {
    QString r = resto;
    // Only one final S goes, in either case, and the rest keeps the case of the name as given:
    // "Rubros" becomes "IDRubro", "Unidad" becomes "IDUnidad".
    if (quitaS && r.endsWith(u'S', Qt::CaseInsensitive))
        r.chop(1);
    return QStringLiteral("ID") + r;
}

QString despuesDe(const QString& t, const char* prefijo) {
    // Cuts after the first place the prefix occurs, not only at the start; a text without it comes
    // back whole.
    const qsizetype p = t.indexOf(QLatin1String(prefijo), 0, Qt::CaseInsensitive);
    return p < 0 ? t : t.mid(p + qsizetype(qstrlen(prefijo)));
}

} // namespace

DefinicionConsulta definicionConsulta(const QString& tabla, const QString& display, const QString& clave,
                                      const QString& extra) {
    DefinicionConsulta d{tabla, display, clave, extra};
    // The tests read the caller's name through `t`, so a branch that changes d.tabla does not
    // affect the tests after it.
    const QString& t = tabla;
    // Replaces the three columns together, so an empty third argument also wipes the extra column
    // the caller asked for.
    const auto pone = [&](const QString& di, const QString& cl, const QString& ex) {
        d.display = di;
        d.clave = cl;
        d.extra = ex;
    };
    const QString descripcion = QStringLiteral("DESCRIPCION");
    if (unoDe(t, {"vt_proveedores", "vt_clientes"})) {
        pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QString());
    } else if (unoDe(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
        // Both names are looked up in this view instead; no other branch changes the table.
        d.tabla = QStringLiteral("VT_TA_Cpte");
        pone(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QString());
    } else if (es(t, "V_TA_PERCEPCION")) {
        pone(descripcion, QStringLiteral("IDPERCEPCION"), QString());
    } else if (es(t, "V_TA_RETENCIONES")) {
        pone(descripcion, QStringLiteral("IDRETENCION"), QString());
    } else if (es(t, "V_TA_UNIDADNEGOCIO")) {
        pone(descripcion, QStringLiteral("CODIGO"), QString());
    } else if (es(t, "V_ta_PoliticaPrecios")) {
        pone(QStringLiteral("Descripcion"), QStringLiteral("codigo"), QString());
    } else if (es(t, "V_TA_CATEGORIAARTICULO")) {
        pone(descripcion, QStringLiteral("idcategoria"), QString());
    } else if (unoDe(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito",
                         "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad", "V_TA_TipoArticulo", "V_TA_Rubros",
                         "V_TA_MotivoStock", "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"})) {
        // The rule gives "IDTarea" for "V_TA_Tareas" and "IDMotivoVta" for "V_TA_MotivoVta". The
        // three tables tested next have keys that do not follow it, such as "IDCajas", which keeps
        // its S.
        QString clave = reglaId(despuesDe(t, "V_TA_"));
        if (es(t, "V_TA_CPRA_VTA"))
            clave = QStringLiteral("IDCOND_CPRA_VTA");
        else if (es(t, "V_TA_TipoArticulo"))
            clave = QStringLiteral("IDTIPO");
        else if (es(t, "V_TA_Cajas"))
            clave = QStringLiteral("IDCajas");
        pone(es(t, "V_TA_Tecnicos") ? QStringLiteral("NOMBRE") : descripcion, clave, QString());
    } else if (unoDe(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion", "P_TA_CentroMedico",
                         "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial",
                         "P_TA_MotivoEgreso", "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS",
                         "P_TA_TITULOs", "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"})) {
        // "P_TA_" and "P_MA_" are both five letters long, so mid(5) leaves the bare name:
        // "P_MA_Empresas" gives "IDEmpresa". "P_TA_Areas" keeps its S and gives "IDAreas".
        pone(es(t, "P_MA_Empresas") ? QStringLiteral("NombreEmpresa") : QStringLiteral("Descripcion"),
             reglaId(t.mid(5), !es(t, "P_TA_Areas")), QString());
    } else if (es(t, "P_SINDICATOS")) {
        pone(QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), QString());
    } else if (es(t, "P_TA_Funciones")) {
        pone(descripcion, reglaId(t.mid(5), false), QString());
    } else if (unoDe(t, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros",
                         "TA_CPRA_VTA"})) {
        QString clave = reglaId(despuesDe(t, "TA_"));
        if (es(t, "TA_CPRA_VTA"))
            clave = QStringLiteral("IDCOND_CPRA_VTA");
        else if (es(t, "TA_TipoArticulo"))
            clave = QStringLiteral("IDTIPO");
        pone(descripcion, clave, QString());
    } else if (es(t, "P_MA_Clientes")) {
        pone(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), QString());
    } else if (es(t, "TA_Cpte")) {
        pone(descripcion, QStringLiteral("CODIGO"), descripcion);
    } else if (es(t, "V_TA_VENDEDORES")) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
    } else if (es(t, "V_MA_ARTICULOS")) {
        pone(descripcion, reglaId(despuesDe(t, "V_MA_")), descripcion);
    } else if (es(t, "V_MV_COTIZAR")) {
        pone(QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"), QStringLiteral("COT_OBSERVACIONES"));
    } else if (es(t, "MA_ARTICULOS")) {
        pone(descripcion, reglaId(despuesDe(t, "MA_")), descripcion);
    } else if (es(t, "MA_MODELOS")) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (es(t, "MA_CHOFERES")) {
        // The display text goes into the SELECT as it stands, so a list with commas shows several
        // columns.
        pone(QStringLiteral("APELLIDO, NOMBRES"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES"));
    } else if (es(t, "MA_DESTINATARIOS")) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    } else if (es(t, "MA_VEHICULOS")) {
        pone(QStringLiteral("PATENTE,TIPO_VEHICULO,MODELO,TIPO"), QStringLiteral("PATENTE"), QStringLiteral("MODELO"));
    } else if (es(t, "MV_EJERCICIOS")) {
        pone(descripcion, QStringLiteral("PERIODO"), descripcion);
    } else if (es(t, "TA_USUARIOS")) {
        pone(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QString());
    } else if (empieza(t, "TA_")) {
        // Name patterns start here and must stay below the exact names: "TA_USUARIOS" also begins
        // with "TA_" and would get CODIGO as its key if this test came first.
        pone(descripcion, QStringLiteral("CODIGO"), descripcion);
    } else if (empieza(t, "MA_PRO") || empieza(t, "MA_VEN") || empieza(t, "MA_TRA") || empieza(t, "MA_CON") ||
               empieza(t, "MA_AGE")) {
        // These longer prefixes have to be tested before the plain "MA_" further down, which would
        // match them too.
        pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Razon_Social"));
    } else if (empieza(t, "MA_CLI")) {
        pone(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Codigo_sucursal"));
    } else if (empieza(t, "MA_")) {
        pone(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"));
    } else if (empieza(t, "[MA_CA")) {
        // The bracket is part of the name, so none of the "MA_" tests above can match it.
        pone(QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre"));
    } else if (empieza(t, "MV_PRO")) {
        pone(QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    }
    // Stands outside the chain on purpose of order: the name begins with "TA_", so the pattern
    // above has already set DESCRIPCION and CODIGO, and this replaces all three columns.
    if (es(t, "ta_codigospostales"))
        pone(QStringLiteral("LOCALIDAD"), QStringLiteral("cp"), QStringLiteral("LOCALIDAD"));
    return d;
}

void ConsultaPorTabla(QString& tabla, QString& campoDisplay, QString& campoDevuelto, QString& campoExtra, qint16 flag,
                      QString& where, Lib_ClsCons3& motor) {
    const DefinicionConsulta d = definicionConsulta(tabla, campoDisplay, campoDevuelto, campoExtra);
    // From here the arguments hold column names. campoDevuelto turns into a value only after a
    // search has run, and campoExtra only in the branch with masks.
    tabla = d.tabla;
    campoDisplay = d.display;
    campoDevuelto = d.clave;
    campoExtra = d.extra;

    // A path set in the lookup object wins over the default one.
    const QString rutaMascaras =
        motor.gRutaMascaraConsultas.isEmpty() ? rutaMascarasConsultas() : motor.gRutaMascaraConsultas;
    QString sinOpcional, vacio, vacio2, defecto;
    bool arbol = false;
    if (QFileInfo::exists(rutaExistente(rutaMascaras))) {
        QString clave = d.clave;
        // The definition gives "Codigo" for these two; here the key is written in capitals, in the
        // statement and in CampoDevuelto alike.
        if (es(tabla, "VT_CLIENTES") || es(tabla, "VT_PROVEEDORES"))
            clave = QStringLiteral("CODIGO");
        // For "ta_codigospostales" this reads "select LOCALIDAD,cp from ta_codigospostales "
        // followed by `where`. Only a space joins them, so `where` must bring its own WHERE
        // keyword.
        QString sentencia = QStringLiteral("select ") + d.display + u',' + clave + QStringLiteral(" from ") + tabla +
                            u' ' + where;
        motor.CampoDevuelto = clave;
        if (!d.extra.isEmpty())
            motor.CmpsDevueltos << d.extra;
        motor.ConsultaSearch(tabla, &motor.CmpsDevueltos, vacio, vacio2, where, sentencia, arbol, defecto);
        if (!motor.ValorDevuelto.text().isEmpty()) {
            campoDevuelto = motor.ValorDevuelto.text();
            // Both tests are needed before first(): the pointer may be null, and first() must not
            // be called on an empty list.
            if (motor.Valores && !motor.Valores->isEmpty())
                campoExtra = motor.Valores->first().text();
        } else {
            // An empty key means nothing was chosen; clearing both keeps the caller from taking
            // the column names for values.
            campoDevuelto.clear();
            campoExtra.clear();
        }
    } else if (flag != 0) {
        // Without a display column the statement becomes "select  * ,key from ...", and the
        // caller's campoDisplay comes back as " * " as well.
        if (campoDisplay.trimmed().isEmpty())
            campoDisplay = QStringLiteral(" * ");
        motor.CampoDevuelto = d.clave;
        // The condition is already inside the statement here, so the separate argument goes in
        // empty.
        QString whereVacio;
        motor.ConsultaSearch(QStringLiteral("select ") + campoDisplay + u',' + d.clave + QStringLiteral(" from ") +
                                 tabla + u' ' + where,
                             nullptr, vacio, vacio2, whereVacio, sinOpcional, arbol, defecto);
        campoDevuelto = motor.ValorDevuelto.text();
    }
}

} // namespace lookup
