// The layout of a business document's grids by document type: the 120
// columns of the articles grid (the line record that every writer and reader
// of document lines addresses by column number), and the tasks,
// other-concepts and totals grids.
#include "documents/clscmncptes.h"

#include "app/globals.h"
#include "app/settings.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "numbering/numeracion.h"
#include "platform/ado/recordset.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/textbox.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"

#include <QWidget>

#include <array>
#include <optional>

namespace documents {

namespace {

// Case is ignored but blanks are not, so "si" equals "SI" while "SI " does not, unless the caller
// trims first.
bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool cfgEsSi(const QString& clave) { return igual(app::Cfg(clave), "SI"); }

[[noreturn]] void faltaObjeto(const char* nombre) {
    throw core::VbError(91, QStringLiteral("Variable de tipo Object o de bloque With no establecida (%1)")
                                .arg(QLatin1String(nombre)));
}

// Context of one layout, computed once per call.
struct Contexto {
    // Compared without case by the three tests below, so both "Ventas" and "VENTAS" select the
    // sales layout.
    QString sistema;
    // When set, the amount columns get width 0 and their room goes to the description, or to the
    // detail column in the other-concepts grid.
    bool ocultaImportes = false;
    bool pideDeposito = false;
    bool stock() const { return igual(sistema, "STOCK"); }
    bool ventas() const { return igual(sistema, "VENTAS"); }
    bool compras() const { return igual(sistema, "Compras"); }
};

// Without an open recordset or a matching row, the system is deduced from the running program:
// STOCK for the stock movements program, Ventas otherwise. An empty value in a row that was found
// is returned as it is.
QString sistemaDe(const QString& tc) {
    QString sql = sqlSistemaComprobante(tc);
    ado::Recordset rs;
    db::DB_Dll& base = db::gBaseDatos();
    base.AbrirRecordset(sql, rs);
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        // The recordset may be open but empty at this point, so it is closed before the fallback
        // returns.
        if (rs.State() == ado::adStateOpen)
            base.CierraRecordset(rs);
        return numbering::esProgramaMovimientosStock() ? QStringLiteral("STOCK") : QStringLiteral("Ventas");
    }
    const QString sistema = vexalon2::gUtiles().ValorCampo(rs.Fields(QStringLiteral("Sistema")).Value()).text().trimmed();
    base.CierraRecordset(rs);
    return sistema;
}

// The width the grid has on its window: a grid shown by a view is as wide
// as the view; a grid that is never shown may be given a width through its
// "Width" property (twips). Without either, no width is known.
std::optional<int> anchoGrilla(const ctl::FlexGrid& g) {
    if (const auto* vista = qobject_cast<const QWidget*>(g.parent()))
        return ctl::widthTwips(vista);
    const QVariant w = g.property("Width");
    if (w.isValid())
        return w.toInt();
    return std::nullopt;
}

// Captions of the articles columns when the layout does not show them.
QString tituloBase(int col) {
    // The size 56 includes the closing {0, ""} entry and must not be smaller than the list. Column
    // 0 is skipped in the search because its caption is set by the caller.
    static const std::array<std::pair<int, const char*>, 56> titulos{{
        {1, "Descripción"}, {2, "Lista"}, {5, "UD"}, {6, "Dep."}, {7, "Imp. Lista"}, {8, "Cant."},
        {9, "Entregado"}, {10, "AuxCoeficiente"}, {13, "% Dto."}, {14, "% Dto."}, {17, "Importe"},
        {18, "Total"}, {19, "AuxEsExento"}, {20, "AuxPrecioSinIVA"}, {21, "TOTAL"}, {22, "AuxPideSerie"},
        {23, "AuxPidelote"}, {24, "AuxNroLote"}, {25, "AuxNroSerie"}, {26, "AuxRestoPorAplicar"},
        {27, "AuxTipoArticulo"}, {28, "AuxRubroArticulo"}, {29, "AuxListaConIVA"}, {30, "AuxPrecioConIVA"},
        {31, "AuxCantidadInsumo"}, {32, "AuxImporteDescuentoArticulo"}, {33, "AuxTipoCoeficiente"},
        {34, "AuxStockDisponible"}, {35, "AuxStockMinimo"}, {36, "IVA"}, {37, "AuxCpteOrigen"},
        {38, "AuxIdCpteOrigen"}, {39, "Lote_Origen"}, {40, "Lote_Aduana"}, {43, "Impuestos"},
        {66, "Bl/Pq"}, {86, "PideMedidas"}, {87, "LargoAnt"}, {91, "EnComodato"}, {92, "MKBaseFamilia"},
        {93, "CodError"}, {94, "Moneda"}, {95, "Cotizacion"}, {96, "ITC"}, {98, "AuxSecuenciaOrigen"},
        {99, "AuxRedondeoLinea"}, {100, "Cod.Proveedor"}, {101, "ColorDefault"}, {102, "SexoDefault"},
        {107, "Descuentos"}, {108, "Recargos"}, {109, "Precio Proveedor"}, {117, "Tot.Imp.Int"},
        {118, "Tot.Sin Imp.Int"}, {119, "AuxCodigoPercepcion"}, {0, ""},
    }};
    for (const auto& [c, t] : titulos)
        if (c == col && c != 0)
            return QString::fromUtf8(t);
    // Unlisted columns have no caption; 3 and 4, for example, get theirs only in the timber
    // layout.
    return {};
}

// Proper case: the first letter of each word upper case, the rest lower.
QString enNombrePropio(const QString& texto) {
    // Everything is lowered first, then the first character of each run of letters or digits is
    // raised: "CÓDIGO DE ART." becomes "Código De Art.". A digit also starts a word, so "2DA"
    // gives "2da".
    QString r = texto.toLower();
    bool inicio = true;
    for (QChar& c : r) {
        if (c.isLetterOrNumber()) {
            if (inicio)
                c = c.toUpper();
            inicio = false;
        } else {
            inicio = true;
        }
    }
    return r;
}

// Turns character counts and captions into widths through the caller's measurer. The pointer is
// only borrowed, so the measurer must live as long as the layout call.
class Layout {
public:
    Layout(const MedidorTexto* obj) : obj_(obj) {}
    // The width of n letters X. Zero is answered before the measurer is needed; any other count
    // without one raises error 91.
    int X(int n) const {
        if (n == 0)
            return 0;
        if (!obj_)
            faltaObjeto("obj");
        return obj_->TextWidth(QString(n, QLatin1Char('X')));
    }
    int ancho(const char* texto) const {
        if (!obj_)
            faltaObjeto("obj");
        return obj_->TextWidth(QString::fromUtf8(texto));
    }

private:
    const MedidorTexto* obj_;
};

// Columns 0 to 4 are the visible part of a task line; the others named here are kept at width 0 to
// carry data. The grid is cleared, so lines already entered are lost.
void layoutTareas(ctl::FlexGrid& g, ctl::TextBox* txtEdit, const Layout& l, const Contexto& c, const QString& tc) {
    g.Clear();
    g.setRows(2);
    g.setCols(24);
    const std::pair<const char*, int> columnas[] = {
        {"Código", l.X(7)}, {"Descripción", l.X(37)}, {"Cantidad", l.X(7)}, {"Importe", l.X(11)}, {"Total", l.X(11)},
    };
    std::array<int, 5> w{};
    for (int i = 0; i < 5; ++i) {
        g.setTextMatrix(0, i, QString::fromUtf8(columnas[i].first));
        w[i] = columnas[i].second;
    }
    g.setColAlignment(1, ctl::flexAlignLeftCenter);
    // The description takes over the room of both amounts before they are zeroed; in the other
    // order it would gain nothing.
    if (c.ocultaImportes) {
        w[1] += w[3] + w[4];
        w[3] = w[4] = 0;
    }
    // A work order with hidden amounts also loses its quantity column, so the description grows
    // from 37 characters by 11 + 11 + 7.
    if (igual(tc.trimmed(), "OT") && c.ocultaImportes) {
        w[1] += w[2];
        w[2] = 0;
    }
    for (int i = 0; i < 5; ++i)
        g.setColWidth(i, w[i]);
    const char* ocultas[] = {"AuxEsExento", "ImporteSinIVA", "AuxObservAdic", "AuxFechaInicio", "AuxFechaFin",
                             "AuxIdTecnico", "CodigoOriginal", "AuxFechaREALInicio", "AuxFechaREALFin",
                             "AuxCuentaContable", "Prioridad", "Usuario", "AuxFhPresentacion", "AuxFhEmision",
                             "AuxNroExp", "AuxFhEntrega"};
    // The 16 captions land in columns 5 to 20, so the position in the list fixes the column:
    // "Prioridad", at index 10, is column 15. Inserting a name in the middle would shift all those
    // after it.
    for (int i = 0; i < 16; ++i) {
        g.setColWidth(5 + i, 0);
        g.setTextMatrix(0, 5 + i, QString::fromLatin1(ocultas[i]));
    }
    g.setColWidth(23, 0);
    g.setTextMatrix(0, 23, QStringLiteral("AuxTasaIVA"));
    g.Refresh();
    // Checked after the grid is finished: a missing editor raises error 91 with the tasks grid
    // already laid out.
    if (!txtEdit)
        faltaObjeto("TxtEdit");
    txtEdit->setVisible(false);
}

// Widths and captions are first gathered in w and t, and reach the grid in one loop at the end.
// The blocks in between move room from column to column, so each depends on what the earlier ones
// left and their order matters.
void layoutArticulos(ctl::FlexGrid& g, const Layout& l, const Contexto& c, const QString& tc,
                     const QString& tituloCodigo, bool entregadoMostrador) {
    g.Clear();
    // In repeat mode a cell format spreads over the selected range; going back to single keeps
    // later cell formats from spreading too.
    g.setFillStyle(ctl::flexFillRepeat);
    g.setCellAlignment(ctl::flexAlignLeftTop);
    g.setFillStyle(ctl::flexFillSingle);
    g.setFontSize(10);
    g.setRows(2);
    g.setCols(120);

    std::array<int, 120> w{};
    std::array<QString, 120> t;
    for (int i = 1; i < 120; ++i)
        t[i] = tituloBase(i);
    t[0] = tituloCodigo;
    const bool stock = c.stock();
    // The timber columns need both the program-wide flag and a sales document.
    const bool maderera = app::gMaderera && c.ventas();

    // Code, description, price list.
    w[0] = l.X(15);
    w[1] = stock ? l.X(39) : l.X(29);
    // The code gives up 1 character and the description 3, which pays for the 4 of the price list
    // column.
    if (cfgEsSi(QStringLiteral("V_ListaPreciosPorItemArticulos")) && c.ventas()) {
        w[0] -= l.X(1);
        w[1] -= l.X(3);
        w[2] = l.X(4);
    }
    // Unit and quantity.
    w[5] = l.X(4);
    w[8] = l.X(6);
    t[11] = t[12] = QString();
    if (cfgEsSi(QStringLiteral("ConfirmaUDEquiv"))) {
        w[11] = l.X(7);
        t[11] = QStringLiteral("UDEquiv");
        w[12] = l.X(9);
        t[12] = QStringLiteral("Cant. Equiv");
    }
    w[6] = c.pideDeposito ? l.X(4) : 0;
    // For other types, or without the flag, column 9 stays at width 0 but keeps its caption.
    if ((igual(tc, "FC") || igual(tc, "FP") || igual(tc, "RM")) && entregadoMostrador)
        w[9] = l.X(8);
    w[17] = l.X(11);
    // Discount.
    if (!stock) {
        const bool descuentoVentas = cfgEsSi(QStringLiteral("V_DescuentoPorArticulos")) && c.ventas();
        const bool descuentoCompras =
            !descuentoVentas && igual(app::Cfg(QStringLiteral("ComprasDescuentoPorArticulo")).trimmed(), "SI") &&
            c.compras();
        // The 5 characters of the discount column come from the amount (1), the code (1) and the
        // description (3). The sales setting and the purchases setting each count only for
        // documents of their own system.
        if (descuentoVentas || descuentoCompras) {
            w[17] -= l.X(1);
            w[0] -= l.X(1);
            w[1] -= l.X(3);
            w[14] = l.X(5);
        }
    } else {
        t[14] = QString();
    }
    // Totals.
    if (!stock)
        w[21] = l.X(10);
    else
        t[21] = QString();
    // Hidden amounts go to the description.
    if (c.ocultaImportes) {
        // This must come after the discount block, which still changes w[17], and before the stock
        // block, which adds w[17] to the description again: by then it is 0 and is not counted
        // twice. Column 18 has no width yet and adds nothing.
        w[1] += w[17] + w[18] + w[21];
        w[17] = w[18] = w[21] = 0;
    }
    // Taxes.
    if (!stock) {
        w[43] = l.X(10);
        w[96] = cfgEsSi(QStringLiteral("TransporteCombustibles")) ? l.X(10) : 0;
    } else {
        t[96] = t[43] = QString();
    }
    // Serials and lots.
    if (igual(tc, "DVPE")) {
        // The widths are measured from the captions themselves. In other document types both
        // columns stay hidden under their Aux captions.
        w[25] = l.ancho("Nro. de Serie");
        t[25] = QStringLiteral("Nro. Serie");
        w[24] = l.ancho("Nro. de Lote");
        t[24] = QStringLiteral("Nro. Lote");
    }
    // Stock documents: amounts give their room to the description, unit and
    // quantity grow.
    if (stock) {
        // The amount's width has to be read before the next line zeroes it. With an amount of
        // 1100, the description gains 1100 - 480 = 620.
        w[1] += w[17] - 480;
        w[17] = w[36] = 0;
        w[5] += l.X(4);
        w[8] += l.X(7);
    }
    // VAT.
    if (!stock) {
        w[36] = l.X(10);
    } else {
        w[36] = w[43] = 0;
        t[36] = t[43] = QString();
    }
    // Measures and supplier code.
    w[66] = l.X(5);
    w[100] = l.X(11);
    // Timber.
    if (maderera) {
        w[3] = l.X(7), t[3] = QStringLiteral("Espesor");
        w[4] = l.X(7), t[4] = QStringLiteral("Ancho");
        w[10] = l.X(7), t[10] = QStringLiteral("Largo");
        w[15] = l.X(4), t[15] = QStringLiteral("UDP");
        w[16] = l.X(9), t[16] = QStringLiteral("Importe");
        // The amount is shown in column 16 here, so column 17 is hidden; its room is not handed to
        // another column.
        w[17] = 0;
        w[90] = l.X(10), t[90] = QStringLiteral("ML/M2");
    }
    // Purchases.
    if (c.compras())
        w[109] = w[107] = w[108] = w[117] = l.X(10);

    // Known only for a grid with a view or a "Width" property; without it no column is cut. On a
    // grid 9000 wide the cap is 8600, so a description of 10000 is set to 8600.
    const std::optional<int> anchoTotal = anchoGrilla(g);
    for (int i = 0; i < 120; ++i) {
        int ancho = w[i];
        // Column 0 keeps its width; the others never outgrow the grid.
        if (i > 0 && anchoTotal && ancho > *anchoTotal - 400)
            ancho = *anchoTotal - 400;
        // Zero widths are written as well, as this is what hides the data columns of the line
        // record.
        g.setColWidth(i, ancho);
        g.setTextMatrix(0, i, t[i]);
    }
    g.setColAlignment(0, ctl::flexAlignLeftCenter);
    g.setColAlignment(1, ctl::flexAlignLeftCenter);
    g.Refresh();
}

// The editor is needed before anything is touched, so without it the grid keeps its old contents
// and error 91 goes to the caller.
void layoutOtrosConceptos(ctl::FlexGrid& g, ctl::TextBox* txtEdit3, const Layout& l, const Contexto& c) {
    if (!txtEdit3)
        faltaObjeto("txtEdit3");
    txtEdit3->setText(QString());
    g.Clear();
    g.setRows(2);
    g.setCols(7);
    // The fourth column, the account, has width 0: it travels with the line but is not shown.
    std::array<int, 4> w{l.X(52), l.X(8), l.X(8), 0};
    const char* t[] = {"Detalle", "Importe S/Iva", "Importe", "Cuenta"};
    g.setColAlignment(0, ctl::flexAlignLeftCenter);
    if (c.ocultaImportes) {
        w[0] += w[1] + w[2];
        w[1] = w[2] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        g.setColWidth(i, w[i]);
        g.setTextMatrix(0, i, QString::fromLatin1(t[i]));
    }
    for (int i : {5, 4}) {
        g.setColWidth(i, 0);
        g.setTextMatrix(0, i, QString());
    }
}

// The three columns are the ones TotalizadorControl fills: label, number of lines and quantity.
// The 5 rows are provisional, because that method sets its own row count when it runs.
void layoutTotales(ctl::FlexGrid& g, const Layout& l) {
    g.Clear();
    g.setRows(5);
    g.setCols(3);
    g.setColWidth(0, l.X(50));
    g.setTextMatrix(0, 0, QStringLiteral("Descripcion"));
    g.setColWidth(1, l.X(15));
    g.setTextMatrix(0, 1, QStringLiteral("Cantidad ITEM'S"));
    g.setColWidth(2, l.X(10));
    g.setTextMatrix(0, 2, QStringLiteral("Cantidad"));
    g.setColAlignment(0, ctl::flexAlignLeftCenter);
}

} // namespace

// The nolock hint lets the query read without waiting for writers, at the price of possibly seeing
// uncommitted rows.
QString sqlSistemaComprobante(const QString& TC) {
    const QString clave = vexalon2::gUtiles().CompletaCodigo(TC.trimmed(), 4);
    return QStringLiteral("SELECT Sistema FROM V_TA_CPTE with(nolock) WHERE CODIGO = ") + db::quoteText(clave);
}

// Any grid may be null and is then skipped, but a grid that is passed brings requirements:
// MSFlexGrid1 needs TxtEdit, MSFlexGrid3 needs txtEdit3, and each of the four needs obj. A missing
// one raises error 91 and the grids after it are not laid out. txtEdit2 may be null.
void ClsCmnCptes::InicializaGrids(ctl::FlexGrid* MSFlexGrid1, ctl::FlexGrid* MSFlexGrid2, ctl::FlexGrid* MSFlexGrid3,
                                  ctl::TextBox* TxtEdit, ctl::TextBox* txtEdit2, ctl::TextBox* txtEdit3,
                                  const MedidorTexto* obj, const QString& TC, ctl::FlexGrid* MSFlexGrid4) const {
    Contexto c;
    c.sistema = sistemaDe(TC);
    // The setting is read first and then overruled by type: OT and PR do not show the deposit
    // column whatever it says, while OP keeps it as set.
    c.pideDeposito = cfgEsSi(QStringLiteral("PideDepositoEnCptes"));
    if (igual(TC, "OP")) {
        c.ocultaImportes = true;
    } else if (igual(TC, "OT")) {
        c.ocultaImportes = cfgEsSi(QStringLiteral("NoMostrarImportesEnOT"));
        c.pideDeposito = false;
    } else if (igual(TC, "PR")) {
        c.pideDeposito = false;
    }
    const Layout l(obj);

    if (MSFlexGrid1)
        layoutTareas(*MSFlexGrid1, TxtEdit, l, c, TC);

    QString tituloCodigo = app::Cfg(QStringLiteral("NombreArticulos"));
    // A blank setting falls back to a fixed caption, so the code column is not left without a
    // title.
    if (tituloCodigo.trimmed().isEmpty())
        tituloCodigo = QStringLiteral("Código");
    tituloCodigo = enNombrePropio(tituloCodigo);

    if (MSFlexGrid2) {
        layoutArticulos(*MSFlexGrid2, l, c, TC, tituloCodigo, usaEntregadoMostrador_);
        if (txtEdit2)
            txtEdit2->setVisible(false);
    }
    if (MSFlexGrid3)
        layoutOtrosConceptos(*MSFlexGrid3, txtEdit3, l, c);
    if (MSFlexGrid4)
        layoutTotales(*MSFlexGrid4, l);
}

} // namespace documents
