/*
 * Builds and prints the count-sheet reports: one with balances, a blind one to be filled in by
 * hand, and a valued one over several sheets. A caller's sheet numbers are checked, turned into a
 * selection formula and handed with the report's name to the shared report engine. One report
 * class, told apart by its kind, supplies the SQL, the columns and the grouping, so its three
 * variants differ only in the branches on that kind. The definitions have to be registered before
 * the engine is asked for a report, which the common emit function does on every call. The list of
 * sheets for the valued report comes from the lookup window.
 */
#include "counts/informes.h"

#include "app/globals.h"
#include "app/settings.h"
#include "lookup/clscons3.h"
#include "platform/companion/globales.h"
#include "platform/companion/reportes.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QDateTime>
#include <QRegularExpression>

namespace counts {

namespace {

// One term of the selection formula; the sheet number is appended straight after it, unquoted, so
// it has to be plain digits.
const QString kTerminoPlanilla = QStringLiteral("{pl_contarios.IDINVENTARIO} = ");

// The lines of the selected sheets with their header, depot and article.
// The depot is matched blank-blind: the depots keep their codes
// right-aligned, the header keeps the code trimmed, and some headers were
// written right-aligned too.
// The lines table keeps its own name, so that the selection's
// "{pl_contarios.IDINVENTARIO}" names its column.
QString sqlLineasInforme(const QString& columnasExtra) {
    // The left joins keep a line whose header, depot or article row is absent; those columns then
    // come out null. Ordering by sheet first keeps each sheet's lines together, which the grouping
    // by header relies on. The {seleccion} marker stays in the text for query() to fill in.
    return QStringLiteral(
               "SELECT PL_CONTARIOS.IDINVENTARIO AS IDINVENTARIO, c.FECHA AS FECHA, c.IDDEPOSITO AS IDDEPOSITO, "
               "d.DESCRIPCION AS DEPOSITO, c.OBSERVACIONES AS OBSERVACIONES, PL_CONTARIOS.IDARTICULO AS IDARTICULO, "
               "a.DESCRIPCION AS DESCRIPCION, PL_CONTARIOS.IDUNIDAD AS IDUNIDAD, PL_CONTARIOS.STOCK AS STOCK, "
               "PL_CONTARIOS.CONTEO1 AS CONTEO1, PL_CONTARIOS.CONTEO2 AS CONTEO2, "
               "PL_CONTARIOS.DIFERENCIA AS DIFERENCIA, PL_CONTARIOS.COSTO AS COSTO%1 "
               "FROM PL_CONTARIOS "
               "LEFT JOIN PL_CONTARIOScab c ON c.IDINVENTARIO = PL_CONTARIOS.IDINVENTARIO "
               "LEFT JOIN V_TA_DEPOSITO d ON LTRIM(RTRIM(d.IDDEPOSITO)) = LTRIM(RTRIM(c.IDDEPOSITO)) "
               "LEFT JOIN V_MA_ARTICULOS a ON a.IDARTICULO = PL_CONTARIOS.IDARTICULO "
               "WHERE {seleccion} ORDER BY PL_CONTARIOS.IDINVENTARIO, PL_CONTARIOS.ID")
        .arg(columnasExtra);
}

// Gives dd/MM/yyyy whatever form the driver returns the date in, trying the stricter readings
// first; a text that no reading accepts is shown as it came rather than lost.
QString textoFechaInforme(const QVariant& v) {
    if (v.isNull())
        return {};
    // A real date value, or a text Qt converts by itself, is settled here; the two steps below
    // only see what this one refused.
    QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Last attempt, on the date part alone: "2024-03-05" gives 05/03/2024 however the rest of the
    // text is written.
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString().left(10), Qt::ISODate), QTime());
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// Finds the column by name, not position, so the SELECT list can be reordered or extended freely.
// An unknown column, or a row shorter than the column list, gives empty text.
QString textoCampoInforme(const QVariantList& fila, const vexalon2::ResultadoConsulta& datos, const char* campo) {
    for (qsizetype k = 0; k < datos.columnas.size(); ++k)
        if (datos.columnas[k].compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
            return k < fila.size() ? fila[k].toString().trimmed() : QString();
    return {};
}

enum class TipoInforme { Saldos, Ciego, Valorizado };

// One sheet's header heads its lines: the report groups by sheet, and the
// group's key is the header itself (it starts with the number, so two
// sheets never share one).
class InformePlanilla : public vexalon2::ReportDefinition {
public:
    explicit InformePlanilla(TipoInforme tipo) : tipo_(tipo) {}

    // The name is the key under which the report is registered and found again by
    // definicionReporte(), so each kind must keep a distinct one.
    QString name() const override {
        switch (tipo_) {
        case TipoInforme::Saldos: return QString::fromLatin1(kReporteSaldos);
        case TipoInforme::Ciego: return QString::fromLatin1(kReporteCiego);
        case TipoInforme::Valorizado: break;
        }
        return QString::fromLatin1(kReporteValorizado);
    }

    QString title(const vexalon2::ContextoReporte&) const override {
        switch (tipo_) {
        case TipoInforme::Saldos: return QStringLiteral("Planilla de Inventario");
        case TipoInforme::Ciego: return QStringLiteral("Planilla de Inventario - Conteo Ciego");
        case TipoInforme::Valorizado: break;
        }
        return QStringLiteral("Planilla de Inventario Valorizada");
    }

    // The three kinds read the same lines; only the valued one adds computed columns. The blind
    // report therefore still fetches stock and counts, and it is columns() that keeps them off the
    // paper.
    QString query(const vexalon2::ContextoReporte& ctx) const override {
        QString extra;
        if (tipo_ == TipoInforme::Valorizado) {
            // The second count wins when it is not zero; a zero or null CONTEO2 falls back to
            // CONTEO1.
            const QString conteo = QStringLiteral(
                "(CASE WHEN PL_CONTARIOS.CONTEO2 <> 0 THEN PL_CONTARIOS.CONTEO2 ELSE PL_CONTARIOS.CONTEO1 END)");
            // arg() puts the CASE expression in both places marked %1. With stock 10, counts 8 and
            // 0 and cost 5, CONTEO is 8, VALORSTOCK 50 and VALORCONTEO 40. The difference is
            // valued from the stored DIFERENCIA, not worked out again from the count chosen here.
            extra = QStringLiteral(", %1 AS CONTEO, PL_CONTARIOS.STOCK * PL_CONTARIOS.COSTO AS VALORSTOCK, "
                                   "%1 * PL_CONTARIOS.COSTO AS VALORCONTEO, "
                                   "PL_CONTARIOS.DIFERENCIA * PL_CONTARIOS.COSTO AS VALORDIFERENCIA")
                        .arg(conteo);
        }
        QString sql = sqlLineasInforme(extra);
        // The selection goes in by replace() after arg() has run, so a percent sign in the
        // condition could not be taken for a marker.
        return sql.replace(QLatin1String("{seleccion}"), ctx.seleccion.condicionSql());
    }

    std::vector<vexalon2::ColumnaReporte> columns(const vexalon2::ResultadoConsulta&) const override {
        // Titles carry accents and are read as UTF-8; field names must match the aliases of the
        // query. The defaults, -1 decimals and no total, are what the text columns and the blind
        // boxes use.
        auto col = [](const char* titulo, const char* campo, double ancho, int decimales = -1, bool totaliza = false) {
            vexalon2::ColumnaReporte c;
            c.titulo = QString::fromUtf8(titulo);
            c.campo = QString::fromLatin1(campo);
            c.ancho = ancho;
            c.decimales = decimales;
            c.totaliza = totaliza;
            return c;
        };
        // The shares of the page; the engine widens a column whose texts
        // need more (codes, amounts) at the expense of the description.
        const bool valorizado = tipo_ == TipoInforme::Valorizado;
        // Widths are relative: they add up to 14 with balances, 11.6 on the blind sheet and 18.1
        // on the valued one, so changing one shifts the share of all the others in that report.
        std::vector<vexalon2::ColumnaReporte> c{col("Artículo", "IDARTICULO", valorizado ? 1.6 : 2.2),
                                                col("Descripción", "DESCRIPCION", valorizado ? 3.4 : 4.5),
                                                col("Unidad", "IDUNIDAD", valorizado ? 0.9 : 1.3)};
        switch (tipo_) {
        case TipoInforme::Saldos:
            c.push_back(col("Stock", "STOCK", 1.5, 2, true));
            c.push_back(col("Conteo 1", "CONTEO1", 1.5, 2, true));
            c.push_back(col("Conteo 2", "CONTEO2", 1.5, 2, true));
            c.push_back(col("Diferencia", "DIFERENCIA", 1.5, 2, true));
            break;
        case TipoInforme::Ciego:
            // The counters write on the printed sheet: an empty box for
            // each count, never what was typed before nor the book stock.
            c.push_back(col("Conteo 1", "CONTEO1", 1.8));
            c.push_back(col("Conteo 2", "CONTEO2", 1.8));
            // Marks the two count columns just pushed, counted from the end; a column added after
            // them would move the boxes to the wrong place.
            c[c.size() - 2].casilla = true;
            c.back().casilla = true;
            break;
        case TipoInforme::Valorizado:
            // Only the three value columns are totalled here; quantities and unit cost are printed
            // per line.
            c.push_back(col("Stock", "STOCK", 1.2, 2));
            c.push_back(col("Conteo", "CONTEO", 1.2, 2));
            c.push_back(col("Diferencia", "DIFERENCIA", 1.3, 2));
            c.push_back(col("Costo", "COSTO", 1.3, 2));
            c.push_back(col("Valor Stock", "VALORSTOCK", 2.4, 2, true));
            c.push_back(col("Valor Conteo", "VALORCONTEO", 2.4, 2, true));
            c.push_back(col("Valor Dif.", "VALORDIFERENCIA", 2.4, 2, true));
            break;
        }
        return c;
    }

    // The text is both the grouping key and the printed heading, so it may use only header data,
    // which is equal on all lines of a sheet. A field that varied by line would split the sheet
    // into several groups.
    QString groupKey(const QVariantList& fila, const vexalon2::ResultadoConsulta& datos) const override {
        QString fecha;
        for (qsizetype k = 0; k < datos.columnas.size() && k < fila.size(); ++k)
            if (datos.columnas[k].compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
                fecha = textoFechaInforme(fila[k]);
        QString deposito = textoCampoInforme(fila, datos, "IDDEPOSITO");
        const QString nombreDeposito = textoCampoInforme(fila, datos, "DEPOSITO");
        if (!nombreDeposito.isEmpty())
            deposito += QStringLiteral(" - ") + nombreDeposito;
        // The parts are separated by four blanks, and groupTotalTitle() cuts at the first such
        // gap, so the separator must stay the same in both. The three-argument arg() fills the
        // markers in one pass, so a "%" sequence inside a depot name is left alone.
        QString clave = QStringLiteral("Planilla Nº %1    Fecha: %2    Depósito: %3")
                            .arg(textoCampoInforme(fila, datos, "IDINVENTARIO"), fecha, deposito);
        const QString obs = textoCampoInforme(fila, datos, "OBSERVACIONES");
        if (!obs.isEmpty())
            clave += QStringLiteral("    Obs.: ") + obs;
        return clave;
    }

    // A sheet's subtotal is labelled by its number alone: the date, depot
    // and observations of its heading would not fit beside the amounts.
    QString groupTotalTitle(const QString& clave) const override {
        // "Planilla Nº 12    Fecha: 05/03/2024    Depósito: 1" becomes "Total Planilla Nº 12".
        return QStringLiteral("Total ") + clave.section(QStringLiteral("    "), 0, 0);
    }

    bool landscape() const override { return tipo_ == TipoInforme::Valorizado; }
    // Lines tall enough to write a count in by hand on the blind sheet.
    double rowHeight() const override { return tipo_ == TipoInforme::Ciego ? 8.0 : 5.0; }

private:
    TipoInforme tipo_;
};

// Hands a report to the engine with the options every count-sheet report
// uses. The connection text may hold the login's password: it goes to the
// engine's query runner only, and the engine keeps it out of the PDF and of
// any message.
QString emiteInformePlanilla(const char* reporte, const QString& seleccion, const QStringList& formulas) {
    // Done first, since the engine is given only the report's name and needs a definition behind
    // it.
    registraInformesPlanilla();
    vexalon2::MotorReportes& motor = vexalon2::gMotorReportes();
    motor.OpcionVisor1 = -1;
    motor.OpcionVisor2 = -1;
    motor.OpcionVisor3 = 0;
    // Stays empty when the engine throws, so an empty path tells the caller that no report was
    // produced.
    QString ruta;
    try {
        ruta = motor.MuestraReporte(QString::fromLatin1(reporte), QStringList{QString(), QString()}, seleccion,
                                    app::gCadenaODBC, formulas, QStringList{QString(), QString(), QString()});
    } catch (const core::VbError& e) {
        // The error text may quote the connection string, so it passes through ocultaClave()
        // before the clerk sees it.
        ui::msgBox(QStringLiteral("No se pudo emitir el reporte \"%1\".\n%2")
                       .arg(QString::fromLatin1(reporte), vexalon2::ocultaClave(e.description(), app::gCadenaODBC)),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador!!!"));
    }
    // Set after the catch, so it is applied to the shared engine whether or not the report came
    // out.
    motor.AjusteFinal = 10;
    return ruta;
}

// Refuses a number that is not plain digits with a message and returns an empty path without
// reaching the engine; what passes can go unquoted into the selection.
QString informeDeUnaPlanilla(const char* reporte, const QString& nroPlanilla) {
    const QString numero = numeroPlanillaTecleado(nroPlanilla);
    if (numero.isEmpty()) {
        ui::msgBox(QStringLiteral("El número de planilla \"%1\" no es válido.").arg(nroPlanilla.trimmed()),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
        return {};
    }
    return emiteInformePlanilla(reporte, formulaSeleccionPlanillas({numero}),
                                {formulaEmpresa(app::Cfg(QStringLiteral("NOMBRE")))});
}

} // namespace

// Offers the sheets whose Consolidado is -1, -2 or 0, highest number first; a null there matches
// none of the three and leaves the sheet out. The nolock hint avoids waiting on sheets being
// written, at the price of possibly reading uncommitted headers.
QString sqlPlanillasValorizables() {
    return QStringLiteral("Select idInventario, IdDeposito, Fecha, Observaciones from PL_CONTARIOScab  with(nolock) "
                          "where (Consolidado = -1 or Consolidado = -2 or consolidado = 0) order by idInventario desc");
}

// Joins one term per sheet with " or ", skipping blanks: "12", "" and "15" give
// "{pl_contarios.IDINVENTARIO} = 12 or {pl_contarios.IDINVENTARIO} = 15". It does not check for
// digits; the callers here pass numbers already filtered by numeroPlanillaTecleado(). No usable
// number gives an empty formula.
QString formulaSeleccionPlanillas(const QStringList& planillas) {
    QString r;
    for (const QString& p : planillas) {
        const QString n = p.trimmed();
        if (n.isEmpty())
            continue;
        r += (r.isEmpty() ? kTerminoPlanilla : QStringLiteral(" or ") + kTerminoPlanilla) + n;
    }
    return r;
}

// The readable counterpart of the selection, for the report's parameter line: "12" and "15" give
// "Planillas: 12-15", and an empty list gives empty text without the prefix.
QString listaPlanillas(const QStringList& planillas) {
    QString r;
    for (const QString& p : planillas) {
        const QString n = p.trimmed();
        if (n.isEmpty())
            continue;
        r += (r.isEmpty() ? QStringLiteral("Planillas: ") : QStringLiteral("-")) + n;
    }
    return r;
}

QString formulaEmpresa(const QString& nombreEmpresa) {
    return QStringLiteral("NombreEmpresa = '") + nombreEmpresa + QLatin1Char('\'');
}

QString formulaParametros(const QString& lista) { return QStringLiteral("Parametros = '") + lista + QLatin1Char('\''); }

// Accepts 1 to 15 digits after trimming and returns them as typed, leading zeros included; a sign,
// a decimal separator or any other character gives an empty string. Since the result is put
// unquoted into the selection, loosening the pattern would let other text into the query.
QString numeroPlanillaTecleado(const QString& tecleado) {
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,15}$"));
    const QString n = tecleado.trimmed();
    return entero.match(n).hasMatch() ? n : QString();
}

// Builds each kind in turn and asks it for its name, so the names live in one place. Case and
// outer blanks are ignored, and an unknown name gives a null pointer. A new kind has to be added
// to this list and to the one in registraInformesPlanilla().
std::shared_ptr<vexalon2::ReportDefinition> definicionReporte(const QString& nombre) {
    for (TipoInforme t : {TipoInforme::Saldos, TipoInforme::Ciego, TipoInforme::Valorizado}) {
        auto d = std::make_shared<InformePlanilla>(t);
        if (d->name().compare(nombre.trimmed(), Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

// Names already registered are skipped, so it can be called before every report and does not
// replace a definition put there earlier.
void registraInformesPlanilla() {
    for (const char* n : {kReporteSaldos, kReporteCiego, kReporteValorizado})
        if (!vexalon2::buscaReporte(QString::fromLatin1(n)))
            vexalon2::registraReporte(definicionReporte(QString::fromLatin1(n)));
}

QString ReporteConSaldos(const QString& nroPlanilla) { return informeDeUnaPlanilla(kReporteSaldos, nroPlanilla); }

QString ReporteCiego(const QString& nroPlanilla) { return informeDeUnaPlanilla(kReporteCiego, nroPlanilla); }

// Numbers that are not plain digits are dropped without a message, unlike in the single-sheet
// reports. The same filtered list feeds the selection and the parameter line, so the heading names
// just the sheets that were selected.
QString ReporteValorizado(const QStringList& planillas) {
    QStringList numeros;
    for (const QString& p : planillas) {
        const QString n = numeroPlanillaTecleado(p);
        if (!n.isEmpty())
            numeros << n;
    }
    return emiteInformePlanilla(kReporteValorizado, formulaSeleccionPlanillas(numeros),
                                {formulaEmpresa(app::Cfg(QStringLiteral("NOMBRE"))),
                                 formulaParametros(listaPlanillas(numeros))});
}

// Lets the clerk tick several sheets in the shared lookup window and returns their numbers. The
// returned field and the check boxes must be set before the search is opened.
QStringList EligePlanillasValorizado() {
    lookup::Lib_ClsCons3& consultas = lookup::gConsultas();
    consultas.CampoDevuelto = QStringLiteral("IdInventario");
    consultas.Checks = true;
    QString clave, campoBusqueda, where, opcional, valoresDefault;
    bool arbol = false;
    consultas.ConsultaSearch(sqlPlanillasValorizables(), nullptr, clave, campoBusqueda, where, opcional, arbol,
                             valoresDefault);
    QStringList elegidas;
    // Valores may hold nothing after the search; the result is then an empty list, which the
    // caller has to expect.
    if (consultas.Valores)
        for (const vb::Value& v : *consultas.Valores) {
            const QString n = v.text().trimmed();
            if (!n.isEmpty())
                elegidas << n;
        }
    return elegidas;
}

} // namespace counts
