/*
 * Works out what the count-sheet window should show, allow and ask of the database, without
 * touching a control. Most functions turn plain values into plain values: a toolbar tag into a
 * command, the state of the controls into enabled commands, the window's measures into sizes, or
 * names and keys into SQL text. ProximoNroPlanilla and LlenarListas read the database through the
 * connection they are given and close their recordset before returning. LlenarListas and
 * codigoLista share one format, name, 100 spaces and code, so the padding must change in both
 * together.
 */
#include "counts/frmplcontarios_logica.h"

#include "counts/planilla.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/recordset.h"

namespace counts {

ComandoBarra comandoDeTag(const QString& tag) {
    static const std::pair<const char*, ComandoBarra> kComandosBarra[] = {
        {"NUEVO", ComandoBarra::Nuevo},       {"BORRAR", ComandoBarra::Borrar},   {"GRABAR", ComandoBarra::Grabar},
        {"PLANILLA", ComandoBarra::Planilla}, {"CONSULTAR", ComandoBarra::Consultar}, {"REPORTE", ComandoBarra::Reporte},
        {"CERRAR", ComandoBarra::Cerrar},     {"CANCELAR", ComandoBarra::Cancelar},
    };
    // Spaces around the tag and its case do not matter: " grabar " gives Grabar. An empty or
    // unknown tag ends as Ninguno.
    const QString t = tag.trimmed();
    for (const auto& [nombre, comando] : kComandosBarra)
        if (t.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
            return comando;
    return ComandoBarra::Ninguno;
}

// An open sheet can be deleted or cancelled; with none open, one can be started or the window
// closed. Saving and reporting are off in both cases.
ItemsBarra itemsBarraDetalle(bool hayPlanilla) {
    ItemsBarra i;
    i.nuevo = !hayPlanilla;
    i.borrar = hayPlanilla;
    i.grabar = false;
    i.cancelar = hayPlanilla;
    i.cerrar = !hayPlanilla;
    i.reporte = false;
    return i;
}

// Works on its own copy and only turns items off, so the set passed in can be used again once the
// import ends.
ItemsBarra itemsBarraImportando(ItemsBarra items) {
    items.nuevo = items.borrar = items.cancelar = items.cerrar = false;
    return items;
}

ComandosPlanilla comandosPlanilla(const EstadoControles& c, bool importacionEnCurso) {
    ComandosPlanilla k;
    const bool on = c.detalleOn;
    k.pestanas = on;
    k.filtrar = k.leerStock = on && c.filtrarHabilitado;
    k.otrosFiltros = on && c.filtrarHabilitado;
    k.reportes = on;
    k.cerrar = on && c.cerrarHabilitado;
    k.importar = on && c.importarHabilitado;
    k.exportar = on;
    // Does not depend on the detail being on, unlike the tabs, filters and reports; a running
    // import is what turns it off.
    k.consolidado = true;
    k.borrarItem = on && c.borrarHabilitado;
    k.numero = c.numeroHabilitado;
    k.fecha = c.fechaHabilitada;
    k.deposito = c.depositoHabilitado;
    k.obs = c.obsHabilitado;
    // Applied last, so it overrides whatever the control states allowed. Tabs, reports and export
    // keep their values.
    if (importacionEnCurso) {
        // An import writes the sheet in one transaction: nothing may change,
        // close, post or delete it meanwhile.
        k.cerrar = k.consolidado = k.borrarItem = false;
        k.filtrar = k.leerStock = k.otrosFiltros = k.importar = false;
        k.numero = k.fecha = k.deposito = k.obs = false;
    }
    return k;
}

bool esInterfazPersonalizada(Interfaz interfaz) {
    return interfaz == Interfaz::Sos || interfaz == Interfaz::Personalizada;
}

QString textoColector(Interfaz interfaz, bool conteo1) {
    QString texto;
    switch (interfaz) {
    case Interfaz::Symbol: texto = QStringLiteral(" Colector Configurado: Symbol"); break;
    case Interfaz::PSion: texto = QStringLiteral(" Colector Configurado: PSion"); break;
    case Interfaz::Unitech: texto = QStringLiteral(" Colector Configurado: Unitech"); break;
    case Interfaz::UnitechBasico: texto = QStringLiteral(" Colector Configurado: Unitech Basico (PT630)"); break;
    case Interfaz::General: texto = QStringLiteral(" Colector Configurado: Ver en Configuracion General"); break;
    case Interfaz::Sos:
    case Interfaz::Personalizada: texto = QStringLiteral(" Colector Configurado: Personalizado"); break;
    }
    // Sos shares the personalised name but still gets the count-column line; Personalizada is the
    // one interface without it.
    if (interfaz != Interfaz::Personalizada)
        texto += conteo1 ? QStringLiteral("\n  Acumula en: Columna Conteo 1") : QStringLiteral("\n  Acumula en: Columna Conteo 2");
    return texto;
}

// A size that would come out negative is returned empty, while zero still counts as a size. Inner
// sizes start from the new tab size or, if that is empty, from the current one. A width of 12000
// gives a bar of 11900, filters 5820 wide at 6000, tabs of 11850 and a grid of 11750. A width of
// 120 would make the tabs -30, so the grid is worked out from anchoPestanasActual.
Disposicion calculaDisposicion(const MedidasVentana& m, int anchoPestanasActual, int altoPestanasActual) {
    const auto siPositivo = [](int v) { return v >= 0 ? std::optional<int>(v) : std::nullopt; };
    Disposicion d;
    d.anchoBarra = siPositivo(m.ancho - 100);
    d.anchoFiltros = siPositivo(m.ancho / 2 - 180);
    if (d.anchoFiltros)
        d.izquierdaFiltros = m.ancho / 2;
    d.anchoPestanas = siPositivo(m.ancho - 150);
    d.altoPestanas = siPositivo(m.alto - m.altoBarra - m.altoFiltros - m.altoEstado - 1400);
    const int anchoTab = d.anchoPestanas.value_or(anchoPestanasActual);
    const int altoTab = d.altoPestanas.value_or(altoPestanasActual);
    d.anchoExt = siPositivo(anchoTab - 100);
    d.altoExt = siPositivo(altoTab - 1300);
    d.anchoLblExt = siPositivo(anchoTab - 50);
    d.anchoGrilla = siPositivo(anchoTab - 100);
    d.altoGrilla = siPositivo(altoTab - 600);
    d.altoTestigo = siPositivo(altoTab - m.altoArchivos - 1200);
    d.anchoTestigo = siPositivo(anchoTab - 150);
    d.anchoLblInfo = siPositivo(anchoTab - 1000);
    return d;
}

// Adds one to the highest number stored: 41 gives "42". A recordset that did not open, an empty
// table or a null number gives "1".
QString ProximoNroPlanilla(db::DB_Dll& base) {
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT TOP 1 IDINVENTARIO FROM pl_contarioscab  with(nolock) ORDER BY IDINVENTARIO DESC"),
                        rs);
    QString numero = QStringLiteral("1");
    if (rs.State() != 0 && !rs.Bof() && !rs.Eof()) {
        const vb::Value v = rs.Fields(QStringLiteral("IDINVENTARIO")).Value();
        if (!v.isNull())
            numero = QString::number(qint64(v.toDouble()) + 1);
    }
    base.CierraRecordset(rs);
    return numero;
}

QStringList LlenarListas(db::DB_Dll& base) {
    // "Costo" comes first and needs no query, so it is there even when the recordset does not
    // open.
    QStringList items{QStringLiteral("Costo")};
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT IdLista, nombre, Grupo FROM v_ma_preciosCab WHERE TIPOLISTA= 'V' "), rs);
    if (rs.State() != 0) {
        while (!rs.Eof()) {
            const vb::Value nombre = rs.Fields(QStringLiteral("nombre")).Value();
            const vb::Value id = rs.Fields(QStringLiteral("idLista")).Value();
            // The padding pushes the code far to the right of the name, and its length is what
            // codigoLista tests. A null name or code becomes empty text and the entry is still
            // added.
            items << (nombre.isNull() ? QString() : nombre.text()) + QString(100, QLatin1Char(' '))
                         + (id.isNull() ? QString() : id.text());
            rs.MoveNext();
        }
    }
    base.CierraRecordset(rs);
    return items;
}

QString codigoLista(const QString& item) {
    // An entry built by LlenarListas with a code is longer than its 100 spaces. "Costo", with 5
    // characters, is not, and has no code to return.
    if (item.size() <= 100)
        return QString();
    return item.right(4);
}

QString textoOtrosFiltros(const QString& where) {
    QString t = where;
    // Each " and " in any case becomes lower case with a line break after it: "a=1 AND b=2" shows
    // as two lines, the first ending in "and ".
    t.replace(QStringLiteral(" and "), QStringLiteral(" and \r\n"), Qt::CaseInsensitive);
    return t;
}

QString sqlBorraBloqueos(const QString& dueno, const QString& sesion) {
    // Limited to the owner's INVE rows, and narrowed further by a condition built from the same
    // table, owner and session.
    return QStringLiteral("DELETE v_mv_ctrol_cpte WHERE TC='INVE' and usuario=") + db::quoteText(dueno)
           + condicionSinOtraSesion(QStringLiteral("v_mv_ctrol_cpte"), dueno, sesion);
}

QString sqlConsultaPlanilla(const QString& nombreTabla, const QString& codigo15) {
    // The article code is trimmed on both sides for display. The sheet number is compared as
    // quoted text, so it has to arrive in the form the column holds.
    return QStringLiteral("SELECT RTRIM(LTRIM(IDARTICULO)) AS IdArticulo, Descripcion as Descripción, Stock, Conteo1,Conteo2,"
                          "Diferencia FROM ")
           + nombreTabla + QStringLiteral(" WHERE IDINVENTARIO = ") + db::quoteText(codigo15);
}

} // namespace counts
