/*
 * Builds a collector's article load file: selects the articles with their cost or list price,
 * turns them into lines and writes those sorted by barcode. ExportaColector drives it: filter
 * check, price settings, query, a loop that stores each line in a work table, then a second read
 * of that table into the file. The database does the sorting through that table. Collectors differ
 * in their control path by dialogoPrimero: some ask for the file before the query, others only
 * once rows are found. Work rows are told apart by interface, user and workstation, and are
 * deleted before a run fills them.
 */
#include "exchange/exportacion.h"

#include "exchange/filtro.h"

#include "app/display.h"
#include "app/fechas.h"
#include "app/settings.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"

#include "platform/vb/filewriter.h"

namespace exchange {

namespace {

const QString& tituloAvisoUsuario() {
    static const QString t = QStringLiteral("Aviso al Usuario");
    return t;
}

QString claseSinBlancos(const QString& clave) {
    return app::Cfg(clave).trimmed();
}

// The list code in its stored form, apostrophes doubled for the statement.
QString codigoListaExport(const QString& textoLista) {
    // The code is the last four characters of the list's text, trimmed. Apostrophes are doubled
    // after CompletaCodigo, so the added ones do not count towards its width of 4.
    QString codigo = vexalon2::Utiles().CompletaCodigo(textoLista.right(4).trimmed(), 4);
    return codigo.replace(QLatin1String("'"), QLatin1String("''"));
}

vb::Value campoExport(const ado::Recordset& rs, const char* nombre) {
    return rs.Fields().Item(QString::fromLatin1(nombre)).Value();
}

// Takes a date or a text that reads as one; Null or another type gives nullopt, which
// VerificaOferta treats as no offer running.
std::optional<vb::Date> fechaDeCampo(const vb::Value& v) {
    if (v.isDate())
        return v.rawDate();
    if (v.isString())
        return db::readDateText(v.rawString());
    return std::nullopt;
}

// The run's work rows: deleted before and after, inserted one statement per line.
class TablaTrabajo {
public:
    TablaTrabajo(db::DB_Dll& base, const QString& etiqueta, const QString& dueno)
        : base_(base), etiqueta_(db::quoteText(etiqueta)), dueno_(db::quoteText(dueno)) {}

    void borra() {
        QString sql = QStringLiteral("DELETE AUX_INTERFACE_INVENTARIO WHERE INTERFACE=%1 AND USUARIO=%2")
                          .arg(etiqueta_, dueno_);
        base_.EjecutaConsultaSQL(sql);
    }
    bool inserta(const LineaCarga& l) {
        QString sql = QStringLiteral("INSERT INTO AUX_INTERFACE_INVENTARIO (CODIGOBARRA,LINEA,INTERFACE,USUARIO)  "
                                     "VALUES(%1,%2,%3,%4)")
                          .arg(db::quoteText(l.codigo), db::quoteText(l.linea), etiqueta_, dueno_);
        long filas = 0;
        // The connection's error list is checked as well as the result, then cleared so that one
        // bad line is not counted against the next.
        const bool bien = base_.EjecutaConsultaSQL(sql, &filas) && base_.gCnn.Errors().Count() == 0;
        base_.gCnn.Errors().Clear();
        return bien;
    }
    QString lectura() const {
        return QStringLiteral("SELECT * FROM AUX_INTERFACE_INVENTARIO  with(nolock) WHERE INTERFACE=%1 AND "
                              "USUARIO=%2 ORDER BY CODIGOBARRA")
            .arg(etiqueta_, dueno_);
    }

private:
    db::DB_Dll& base_;
    QString etiqueta_, dueno_;
};

// The bar of the query-first writers: 1 to 101 "|", then again from 1.
class BarraProgreso {
public:
    explicit BarraProgreso(const QString& titulo) : titulo_(titulo) {}
    void avanza() {
        if (contador_ > 100)
            contador_ = 0;
        ++contador_;
        bool cancelado = false;
        app::gCartel().CartelMostrar(cancelado, vb::Value(titulo_), vb::Value(QStringLiteral("Espere por Favor")),
                                     vb::Value(QString(contador_, QLatin1Char('|'))));
    }

private:
    QString titulo_;
    int contador_ = 0;
};

} // namespace

QString FiltroExportacion(const QString& txtWhere) {
    // A filter is returned as typed, and must bring its own WHERE: the cost statement puts it
    // straight after the FROM clause.
    if (!txtWhere.trimmed().isEmpty())
        return txtWhere;
    return QString::fromLatin1(kFiltroExportacionDefecto);
}

// Only the digits 0 to 9 pass, since the class is joined to a column name: "1" makes PRECIO1,
// while "1a" is refused. An empty class also passes and leaves the plain PRECIO column.
bool esClasePrecio(const QString& clase) {
    for (const QChar ch : clase) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Cost statements use neither the classes nor the list. Otherwise the sale price comes out under
// the alias Costo and the offer price as OFERTA, the names VerificaOferta reads: with classes "1"
// and "2" a Unitech load selects PRECIO1 AS Costo and PRECIO2 AS OFERTA. The text arguments are
// pasted in unchanged, so the caller checks the classes and doubles the list's apostrophes first.
QString sentenciaArticulosExport(Colector c, bool costo, const QString& filtro, const QString& claseVenta,
                                 const QString& claseOferta, const QString& lista) {
    const bool symbol = c == Colector::Symbol;
    const bool psion = c == Colector::PSion;
    if (costo) {
        QString cabeza;
        switch (c) {
        case Colector::Symbol:
        case Colector::Unitech:
            cabeza = QStringLiteral("SELECT CODIGOBARRA,CODIGOBARRADUN,DescripAbrev,COSTO FROM V_MA_ARTICULOS  with(nolock) ");
            break;
        case Colector::PSion:
            cabeza = QStringLiteral("SELECT CODIGOBARRA,DescripAbrev,COSTO FROM V_MA_ARTICULOS  with(nolock) ");
            break;
        default:
            // No COSTO column here: it suits only collectors without a price, for which
            // ExportaColector reads Descripcion instead.
            cabeza = QStringLiteral(
                "SELECT CODIGOBARRA,CODIGOBARRADUN,DescripAbrev ,Descripcion FROM V_MA_ARTICULOS  with(nolock) ");
        }
        return cabeza + filtro +
               (symbol || psion ? QStringLiteral("  ORDER BY CODIGOBARRA") : QStringLiteral(" ORDER BY CODIGOBARRA"));
    }
    QString s;
    switch (c) {
    case Colector::Symbol:
        s = QStringLiteral("SELECT  V_MA_ARTICULOS.CODIGOBARRA,V_MA_ARTICULOS.CODIGOBARRADUN,V_MA_ARTICULOS.DescripAbrev,"
                           "  V_MA_Precios.PRECIO");
        break;
    case Colector::PSion:
        s = QStringLiteral("SELECT  V_MA_ARTICULOS.CODIGOBARRA, V_MA_ARTICULOS.DescripAbrev,  V_MA_Precios.PRECIO");
        break;
    case Colector::Unitech:
        s = QStringLiteral("SELECT  V_MA_ARTICULOS.CODIGOBARRA, V_MA_ARTICULOS.CODIGOBARRADUN,"
                           "V_MA_ARTICULOS.DescripAbrev,  V_MA_Precios.PRECIO");
        break;
    default:
        s = QStringLiteral("SELECT  V_MA_ARTICULOS.CODIGOBARRA, V_MA_ARTICULOS.CODIGOBARRADUN,"
                           "V_MA_ARTICULOS.DescripAbrev, V_MA_ARTICULOS.Descripcion,   V_MA_Precios.PRECIO");
    }
    s += claseVenta + QStringLiteral(" AS Costo, ");
    // Without an offer class Symbol selects 0, which VerificaOferta does not take as a price; the
    // other collectors then read the plain PRECIO column as their offer.
    if (symbol && claseOferta.trimmed().isEmpty())
        s += QStringLiteral(" FHOFERTADESDE, FHOFERTAHASTA,  0 AS OFERTA FROM V_MA_ARTICULOS  with(nolock) LEFT OUTER JOIN ");
    else
        s += QStringLiteral(" FHOFERTADESDE, FHOFERTAHASTA,  V_MA_Precios.PRECIO") + claseOferta +
             (symbol ? QStringLiteral(" AS OFERTA FROM V_MA_ARTICULOS  with(nolock) LEFT OUTER JOIN ")
                     : QStringLiteral(" AS OFERTA  FROM V_MA_ARTICULOS  with(nolock) LEFT OUTER JOIN "));
    s += QStringLiteral(" V_MA_Precios ON V_MA_ARTICULOS.IDARTICULO = V_MA_Precios.IdArticulo ");
    s += filtro;
    // These conditions extend the filter's WHERE, so an article with no price in the list drops
    // out in spite of the outer join. Were the filter empty, they would fall into the ON clause
    // and such articles would stay with a Null price.
    s += QStringLiteral(" AND V_MA_PRECIOS.IDLISTA = '") + lista;
    s += symbol || psion ? QStringLiteral("' AND V_MA_PRECIOS.TIPOLISTA = 'V'  ORDER BY CODIGOBARRA")
                         : QStringLiteral("' AND V_MA_PRECIOS.TIPOLISTA = 'V' ORDER BY CODIGOBARRA");
    return s;
}

// The offer replaces the price only while now lies between both dates, ends included, and the
// offer is above zero. With Costo 100 and OFERTA 80 the result is 80 during the period and 100
// outside it; an offer of 0, or a missing start or end date, also leaves 100.
vb::Currency VerificaOferta(const ado::Recordset& rs, const std::function<vb::Date()>& ahora) {
    vb::Currency precio = campoExport(rs, "Costo").toCurrency();
    const auto desde = fechaDeCampo(campoExport(rs, "FHOFERTADESDE"));
    if (!desde)
        return precio;
    const auto hasta = fechaDeCampo(campoExport(rs, "FHOFERTAHASTA"));
    if (*desde <= ahora() && hasta && *hasta >= ahora()) {
        const vb::Value oferta = vexalon2::Utiles().ValorCampo(campoExport(rs, "OFERTA"));
        const vb::Currency o = oferta.text().isEmpty() ? vb::Currency() : oferta.toCurrency();
        if (o.raw() > 0)
            precio = o;
    }
    return precio;
}

QString mensajeFinExportacion(const InformeExportacion& informe) {
    QString m = QStringLiteral("Proceso finalizado\r\nArchivo Generado en: ") + informe.ruta;
    if (informe.omitidos.empty())
        return m;
    m += QStringLiteral("\r\n\r\nArtículos no incluidos en el archivo: %1").arg(informe.omitidos.size());
    // With 23 articles left out, 20 are named and the last line says 3 more.
    const size_t mostrados = std::min<size_t>(informe.omitidos.size(), 20);
    for (size_t i = 0; i < mostrados; ++i) {
        const auto& o = informe.omitidos[i];
        m += QStringLiteral("\r\n") + (o.codigo.isEmpty() ? QStringLiteral("(sin código)") : o.codigo) +
             QStringLiteral(": ") + o.motivo;
    }
    if (informe.omitidos.size() > mostrados)
        m += QStringLiteral("\r\n... y %1 más").arg(informe.omitidos.size() - mostrados);
    return m;
}

InformeExportacion ExportaColector(Colector c, const PedidoExportacion& pedido, db::DB_Dll& base) {
    const DatosColector& dc = datosColector(c);
    InformeExportacion informe;
    const vexalon2::Utiles utiles;
    auto aviso = [](const QString& texto, ui::Icon icono) {
        ui::msgBox(texto, ui::Buttons::OK, icono, tituloAvisoUsuario());
    };
    auto pideArchivo = [&]() {
        ui::FileRequest r;
        r.filter = dc.filtro;
        r.fileName = dc.nombreArchivo;
        informe.ruta = ui::port().saveFile(r);
        return !informe.ruta.isEmpty();
    };

    // A filter typed by hand goes into the statement: only an administrator's,
    // and only one condition.
    if (const RevisionFiltro r = revisaFiltroExportacion(pedido.txtWhere, pedido.administrador);
        r != RevisionFiltro::Valido) {
        aviso(mensajeFiltroExportacion(r), ui::Icon::Exclamation);
        informe.resultado = InformeExportacion::Error;
        return informe;
    }
    if (dc.dialogoPrimero && !pideArchivo())
        return informe;
    // From here on the progress window is open for these collectors, so each return they can reach
    // below closes it first; the others open theirs only after the query has rows and the file is
    // chosen.
    if (dc.dialogoPrimero) {
        app::gCartel().CartelInicio(dc.tituloProgreso, true);
        bool cancelado = false;
        app::gCartel().CartelMostrar(cancelado, vb::Value(QStringLiteral("Espere por favor")));
    }
    QString lista = pedido.lista;
    // No list chosen means cost for these collectors; listaCosto records in the report that the
    // substitution was made.
    if (dc.dialogoPrimero && lista.isEmpty()) {
        lista = QStringLiteral("Costo");
        informe.listaCosto = true;
    }
    const bool costo = lista.compare(QLatin1String("Costo"), Qt::CaseInsensitive) == 0;
    QString claseVenta, claseOferta;
    if (!costo) {
        // Symbol needs a sale class, so a blank one is stored as "1" before the settings are read
        // below. The others accept a blank class.
        if (c == Colector::Symbol && claseSinBlancos(QStringLiteral("ClasePrecioVenta")).isEmpty())
            app::GrabaDfg(QStringLiteral("ClasePrecioVenta"), vb::Value(QStringLiteral("1")));
        claseVenta = claseSinBlancos(QStringLiteral("ClasePrecioVenta"));
        claseOferta = claseSinBlancos(QStringLiteral("ClasePrecioOferta"));
        for (const auto& [clave, valor] : {std::pair{QStringLiteral("ClasePrecioVenta"), claseVenta},
                                           std::pair{QStringLiteral("ClasePrecioOferta"), claseOferta}}) {
            if (!esClasePrecio(valor)) {
                if (dc.dialogoPrimero)
                    app::gCartel().CartelCerrar();
                aviso(QStringLiteral("El ajuste %1 debe ser un número de clase de precio (por ejemplo 1) y contiene "
                                     "\"%2\".\r\nCorríjalo en la configuración antes de exportar.")
                          .arg(clave, valor),
                      ui::Icon::Exclamation);
                informe.resultado = InformeExportacion::Error;
                return informe;
            }
        }
    }
    const QString filtro = FiltroExportacion(pedido.txtWhere);
    QString sql = sentenciaArticulosExport(c, costo, filtro, claseVenta, claseOferta,
                                           costo ? QString() : codigoListaExport(lista));
    ado::Recordset rs;
    base.AbrirRecordset(sql, rs);
    const bool abierto = rs.State() == ado::adStateOpen;
    if (!abierto || rs.Eof()) {
        base.CierraRecordset(rs);
        informe.resultado = abierto ? InformeExportacion::SinDatos : InformeExportacion::Error;
        if (dc.dialogoPrimero)
            app::gCartel().CartelCerrar();
        // Every writer says that nothing came out; a file already chosen is
        // left as it was (it may hold the collector's last load).
        if (abierto)
            aviso(dc.dialogoPrimero ? QStringLiteral("No hay datos con esos filtros\r\nEl archivo ") + informe.ruta +
                                          QStringLiteral(" no se modificó.")
                                    : QStringLiteral("No hay datos con esos filtros\r\n "),
                  ui::Icon::Information);
        return informe;
    }
    // The query-first collectors ask for the file only now, with rows in hand; their progress
    // window is not open yet, so there is nothing to close but the recordset.
    if (!dc.dialogoPrimero && !pideArchivo()) {
        base.CierraRecordset(rs);
        return informe;
    }
    if (!dc.dialogoPrimero)
        app::gCartel().CartelInicio(dc.tituloProgreso, false);

    TablaTrabajo tabla(base, dc.etiqueta, pedido.usuario + QLatin1Char('|') + pedido.equipo);
    BarraProgreso barra(dc.tituloProgreso);
    const long total = rs.RecordCount();
    long posicion = 0;
    // The server's clock decides whether an offer runs. It is passed as a function, so it is read
    // only for rows with an offer start date.
    const auto ahora = [] { return app::FechaServidor(); };
    auto errorDialogo = [&](const core::VbError& e) { return utiles.MuestraError(e); };
    bool abandonado = false;
    // Clears rows left by an earlier run: one abandoned on an error returns before the delete at
    // the end.
    tabla.borra();
    while (!rs.Eof()) {
        ui::port().processEvents();
        ++posicion;
        if (dc.dialogoPrimero) {
            bool cancelado = false;
            const QString rotulo = c == Colector::General ? QStringLiteral("Generando Archivo PLU.CSV") : dc.tituloProgreso;
            app::gCartel().CartelMostrar(cancelado, vb::Value(rotulo), vb::Value(QStringLiteral("Espere por Favor")),
                                         vb::Value(QStringLiteral("%1 de %2").arg(posicion).arg(total)));
            // Cancelling leaves the loop, not the method: the lines stored so far are still
            // written to the file, and interrumpido marks the load as partial.
            if (cancelado && ui::msgBox(QStringLiteral("Seguro desea Cancelar"), ui::Buttons::YesNo, ui::Icon::Question,
                                        QStringLiteral("atencion"), 1) == ui::Yes) {
                informe.interrumpido = true;
                break;
            }
        } else {
            barra.avanza();
        }
        // Each article runs as its own step with errorDialogo as its error handler; a false result
        // gives up the whole export before the chosen file is opened.
        const bool siguio = core::runStep(
            [&] {
                ArticuloCarga a;
                a.codigoBarra = campoExport(rs, "CODIGOBARRA");
                if (c != Colector::PSion)
                    a.codigoBarraDun = campoExport(rs, "CODIGOBARRADUN");
                a.descripAbrev = campoExport(rs, "DescripAbrev");
                if (!dc.conPrecio) {
                    a.descripcion = campoExport(rs, "Descripcion");
                } else {
                    const vb::Value p = campoExport(rs, costo ? "COSTO" : "Costo");
                    // Tested before the conversion; the return leaves only this step, so the
                    // article is listed as left out and the loop can move to the next.
                    if (p.isNull()) {
                        informe.omitidos.push_back({a.codigoBarra.text().trimmed(), QStringLiteral("sin precio")});
                        return;
                    }
                    a.precio = costo ? p.toCurrency() : VerificaOferta(rs, ahora);
                }
                // lineasArticulo may fill this in with its own reason; a failed insert replaces it
                // and stops the article's remaining lines. It is added after the loop, so an
                // article is listed at most once here.
                ArticuloOmitido omitido;
                for (const LineaCarga& l : lineasArticulo(c, a, &omitido)) {
                    if (!tabla.inserta(l)) {
                        omitido = {l.codigo.trimmed(), QStringLiteral("la línea no se pudo guardar")};
                        break;
                    }
                }
                if (!omitido.motivo.isEmpty())
                    informe.omitidos.push_back(omitido);
            },
            errorDialogo);
        if (!siguio) {
            abandonado = true;
            break;
        }
        rs.MoveNext();
    }
    base.CierraRecordset(rs);
    if (abandonado) {
        app::gCartel().CartelCerrar();
        informe.resultado = InformeExportacion::Error;
        return informe;
    }

    // The lines sorted by the database, written in one piece: the file is
    // replaced only when all of it is written.
    QString lectura = tabla.lectura();
    base.AbrirRecordset(lectura, rs);
    vb::FileWriter archivo(informe.ruta);
    bool escrito = rs.State() == ado::adStateOpen;
    while (escrito && !rs.Eof()) {
        ui::port().processEvents();
        if (!dc.dialogoPrimero)
            barra.avanza();
        const QString linea = lineaArchivo(c, campoExport(rs, "CODIGOBARRA").text(), campoExport(rs, "LINEA").text());
        // Lines go out in Windows-1252 ended by CR LF; the first failed write ends the loop.
        escrito = archivo.write(vb::toCp1252(linea + QStringLiteral("\r\n")));
        ++informe.lineas;
        rs.MoveNext();
    }
    base.CierraRecordset(rs);
    // The short circuit keeps commit() from running when the table did not open or a write failed.
    escrito = escrito && archivo.commit();
    tabla.borra();
    app::gCartel().CartelCerrar();
    if (!escrito) {
        informe.resultado = InformeExportacion::Error;
        aviso(QStringLiteral("No se pudo escribir el archivo ") + informe.ruta, ui::Icon::Critical);
        return informe;
    }
    informe.resultado = InformeExportacion::Generado;
    aviso(mensajeFinExportacion(informe), ui::Icon::Information);
    return informe;
}

} // namespace exchange
