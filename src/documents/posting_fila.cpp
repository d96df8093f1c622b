// One row of V_MV_STOCK from one line of a document's articles grid: the
// columns in their fixed order, each value typed (text, number, Null or an
// SQL literal such as the date).
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/globals.h"
#include "db/builder.h"
#include "lookup/existearticulo.h"
#include "platform/ado/command.h"
#include "platform/companion/globales.h"
#include "platform/vb/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace documents::posting {

namespace {

const QString kNullSql = QStringLiteral("NULL");

// The test comes first so that a text without apostrophes, the usual case, is returned without
// being rebuilt.
QString sinApostrofes(const QString& s) {
    return s.contains(QLatin1Char('\'')) ? QString(s).remove(QLatin1Char('\'')) : s;
}

bool esNullTexto(const QString& s) {
    // "NULL" between blanks, in any case, without trimming a copy.
    qsizetype desde = 0, hasta = s.size();
    while (desde < hasta && s.at(desde) == QLatin1Char(' '))
        ++desde;
    while (hasta > desde && s.at(hasta - 1) == QLatin1Char(' '))
        --hasta;
    // The length is checked before the slice, which would be out of range on a shorter text.
    return hasta - desde == 4
           && QStringView(s).sliced(desde, 4).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The document's complement as the SQL literal of a number: most are a few
// plain digits, which are that literal as they stand.
QString complementoSql(const QString& complemento) {
    // Eighteen digits fit a 64-bit integer, so a literal passed through here can still be read
    // with toLongLong when the row is bound. An empty, longer, signed or decimal text goes through
    // SQLValue instead.
    bool digitos = !complemento.isEmpty() && complemento.size() <= 18;
    for (qsizetype i = 0; digitos && i < complemento.size(); ++i)
        digitos = complemento.at(i) >= QLatin1Char('0') && complemento.at(i) <= QLatin1Char('9');
    return digitos ? complemento : db::DB_Dll::SQLValue(vb::Value(complemento), QStringLiteral(""));
}

// A lot or serial: NULL when blank, cut to 25 characters when longer.
void loteOSerieFila(FilaStock& f, const char* campo, const QString& valor) {
    // Blankness and length are judged on the trimmed text, but a value that fits is written as it
    // came, padding included: "AB" padded to 25 characters keeps its blanks.
    const QString t = vb::Trim(valor);
    if (t.isEmpty())
        f.nulo(campo);
    else
        f.texto(campo, t.size() > 25 ? t.left(25) : valor);
}

// Packages, kilograms and cubic metres: whole numbers, halves to even, with
// the sign of the pass; beyond 32 bits is an overflow.
qint64 medidaFila(const QString& celda, int signo) {
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested before the
    // sign is applied, and the product is made in 64 bits so that negating the lowest 32-bit value
    // cannot overflow.
    const double redondeado = std::nearbyint(doble(celda));
    if (redondeado > std::numeric_limits<qint32>::max() || redondeado < std::numeric_limits<qint32>::min())
        throw core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento"));
    return qint64(redondeado) * signo;
}

// The values go to the engine as it binds them (see ado::Command::ExecuteBound).
// A value bound as the SQL text of a number would have been read back: a
// whole amount as an integer, any other as a floating number.
QVariant valorNumeroFila(vb::Currency c) {
    // The raw value is the amount times Scale, so a zero remainder means no decimals: 12 is bound
    // as the integer 12, 12.5 as a floating number.
    if (c.raw() % vb::Currency::Scale == 0)
        return QVariant(qlonglong(c.raw() / vb::Currency::Scale));
    return QVariant(c.toDouble());
}

// An SQL literal bound as its value: NULL, a quoted text or a number.
QVariant valorLiteralFila(const QString& v) {
    if (igualesTexto(v, kNullSql))
        return QVariant();
    // Quoted texts must be taken out before the number test below, or a code such as '1E5' would
    // be bound as a number. The outer quotes go and doubled ones become single: 'D''A' is bound as
    // D'A.
    if (v.startsWith(QLatin1Char('\'')))
        return QVariant(v.mid(1, v.size() - 2).replace(QLatin1String("''"), QLatin1String("'")));
    if (v.contains(QLatin1Char('.')) || v.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return QVariant(v.toDouble());
    return QVariant(qlonglong(v.toLongLong()));
}

// `leido` tells an article not looked up yet from one looked up and found without account or cost,
// so a missing article is not queried again for the same row.
struct DatosArticulo {
    bool leido = false;
    QString cuenta;
    vb::Currency costo;
};

// The preloaded articles while a caller keeps them (see posting.h).
const ArticulosPrecargadosStock* gArticulosPrecargados = nullptr;

// Takes the preloaded article when there is one and queries the database otherwise. The code must
// come in the 25-character form made by codigoStock, since the preloaded articles are matched by
// that exact text. An article that is not found returns an empty account and a zero cost, with
// `leido` set.
DatosArticulo leeArticulo(const QString& codigo25) {
    DatosArticulo d;
    if (const ArticulosPrecargadosStock::Datos* p = ArticulosPrecargadosStock::busca(codigo25)) {
        // The same fields the query below reads, taken the same way.
        const vexalon2::Utiles& u = vexalon2::gUtiles();
        d.cuenta = vb::Trim(u.ValorCampo(p->cuentaProveedor).text());
        d.costo = importeCampo(p->costo);
        d.leido = true;
        return d;
    }
    // One prepared statement for every line: the code is bound.
    ado::Command cmd;
    cmd.setActiveConnection(db::gBaseDatos().gCnn);
    cmd.setCommandText(
        QStringLiteral("SELECT CUENTAPROVEEDOR, COSTO FROM V_MA_ARTICULOS  with(nolock)  WHERE IDARTICULO = ?"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(codigo25)});
    if (!rs.Eof()) {
        d.cuenta = vb::Trim(campoTexto(rs, QStringLiteral("CUENTAPROVEEDOR")));
        d.costo = importe(campoTexto(rs, QStringLiteral("COSTO")));
    }
    d.leido = true;
    return d;
}

} // namespace

// Fills the row column by column from three sources: the grid line, the item and arguments in `e`,
// and the article's own data. It also writes back: some grid cells are normalised or filled in,
// and `e` receives the quantity, cost, amount and account that the caller books afterwards. For a
// transfer, pass 1 of a line must be built before its pass 2 with the same `e`, because the second
// reads the depot the first one stored.
QString sentenciaFilaStock(EstadoPosteo& e, int fila, FilaStock* salida, bool conTexto) {
    ctl::FlexGrid& g = *e.grid;
    const auto celda = [&](int c) { return g.TextMatrix(fila, c); };
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    const int signo = e.signo;
    const vb::Currency signoCur = vb::Currency::fromInt(signo);
    const QString articulo = codigoStock(celda(colstk::Articulo), 25);
    const bool conLoteOSerie = !vb::Trim(e.lote).isEmpty() || !vb::Trim(e.serie).isEmpty();
    const bool pideSerie = banderaPermisiva(celda(colstk::PideSerie));
    DatosArticulo art;
    // The article is read on first need, when the account is left to its default or the line has
    // no cost; both uses share one read per row.
    const auto articuloLeido = [&]() -> const DatosArticulo& {
        if (!art.leido)
            art = leeArticulo(articulo);
        return art;
    };

    FilaStock propia;
    FilaStock& f = salida ? *salida : propia;
    // A row handed in by the caller may still hold the columns of an earlier line, which would
    // otherwise be written twice.
    f.limpia();

    f.texto("TC", codigoStock(e.tc, 4));
    f.texto("IdComprobante", e.sucNroLetra);
    // Columns left out, as here for purchases, change the form of the row, and InsertFilaStock
    // then makes a new statement.
    if (!e.compras)
        f.sql("IdComplemento", complementoSql(e.idComplemento));
    if (e.secuencia == std::floor(e.secuencia))
        f.entero("Secuencia", qint64(e.secuencia));
    else
        f.numero("Secuencia", vb::Currency::fromDouble(e.secuencia));
    f.sql("Fecha", e.fechaSql);
    if (!vb::Trim(app::gCaja).isEmpty()) {
        // The global itself is cleaned, so later users of gCaja see it without apostrophes too.
        app::gCaja = sinApostrofes(app::gCaja);
        f.texto("IdCaja", codigoStock(app::gCaja, 4));
    }

    // Depots. The marker "ELDELGRID" is never written: a line without its
    // own depot takes the default depot.
    const QString depositoLinea = vb::Trim(celda(colstk::Deposito));
    QString deposito;
    // On the first pass a remote sign of 1 with an explicit depot overrides the line; otherwise
    // the line's own depot wins, and after it the default depot (under the marker) or the call's.
    if (e.pasada == 1) {
        if (e.signoRemota == 1 && !e.marcaDeposito)
            deposito = e.idDeposito;
        else if (!depositoLinea.isEmpty())
            deposito = textoSql(codigoStock(depositoLinea, 4));
        else
            deposito = e.marcaDeposito ? e.depositoDefault : e.idDeposito;
        // Kept by grid row, because the second pass of a transfer names this depot as its
        // counterpart.
        e.depositoPrimeraPasada[fila] = deposito;
    } else {
        deposito = e.idDepositoDestino;
    }
    f.sql("IdDeposito", deposito);
    if (e.esTransferencia) {
        // The two passes mirror each other: moving from A to B, pass 1 writes IdDeposito A with
        // destination B, and pass 2 writes B with destination A. A grid row with no stored depot
        // gives an empty text here, which is turned into null below.
        QString destino = e.pasada == 1 ? e.idDepositoDestino : e.depositoPrimeraPasada[fila];
        if (vb::Trim(destino).isEmpty() || esNullTexto(destino))
            destino = QStringLiteral("null");
        f.sql("IDDEPOSITO_DESTINO", destino);
    }
    f.texto("IdPosicion", sinApostrofes(vb::Trim(celda(colstk::Posicion))));
    f.texto("IdArticulo", articulo);
    // The cut to lenDesc is made before the apostrophes are removed, so the stored text can end up
    // shorter than the limit but not longer.
    QString descripcion = vb::Trim(celda(colstk::Descripcion));
    if (descripcion.size() > e.lenDesc)
        descripcion = descripcion.left(e.lenDesc);
    f.texto("Descripcion", sinApostrofes(descripcion));
    loteOSerieFila(f, "NroLote", e.lote);

    // Customs data of the item's own lot.
    QString despachoControlado, despachoOrigen;
    // Without a lot both texts stay empty and drop out of the two searches below.
    if (!vb::Trim(e.lote).isEmpty())
        lookup::ObtieneDatosDespacho(e.lote, despachoControlado, despachoOrigen);
    QString controlado;
    // The first value that is not blank wins, from the most specific to the least: the line's
    // controller, the line's customs, the call's customs, and last the lot's own dispatch.
    for (const QString& c : {vb::Trim(celda(colstk::ControladoPor)), sinApostrofes(vb::Trim(celda(colstk::Aduana))),
                             sinApostrofes(vb::Trim(e.aduana)), vb::Trim(despachoControlado)}) {
        if (!c.isEmpty()) {
            controlado = c;
            break;
        }
    }
    f.texto("ControladoPor", controlado);
    bool conOrigen = false;
    // Same search for the origin: line, call, then dispatch. Unlike ControladoPor, which is
    // written even when empty, a missing origin becomes Null.
    for (const QString& c : {celda(colstk::OrigenLote), e.loteOrigen, despachoOrigen}) {
        if (!vb::Trim(c).isEmpty()) {
            f.texto("IdOrigen", codigoStock(c, 4));
            conOrigen = true;
            break;
        }
    }
    if (!conOrigen)
        f.nulo("IdOrigen");
    // The incoming half of a transfer carries the serial only for articles that ask for one.
    const bool segundaDeTransferencia = e.esTransferencia && e.pasada == 2 && signo == 1;
    if (segundaDeTransferencia && !pideSerie)
        f.nulo("NroSerie");
    else
        loteOSerieFila(f, "NroSerie", e.serie);
    const QString unidad = vb::Trim(celda(colstk::Unidad));
    if (unidad.isEmpty())
        f.nulo("IdUnidad");
    else
        f.texto("IdUnidad", codigoStock(unidad, 4));

    // Quantity. The row carries it as exactly as the line or item holds
    // it: a count of more decimals than an amount is posted whole (the
    // quantity columns are floating, as the sheet's are); any other is
    // posted as its amount of four decimals.
    const vb::Currency cantidadLinea = importe(celda(colstk::Cantidad));
    const double lineaExacta = cantidadExacta(celda(colstk::Cantidad));
    const vb::Currency item = vb::Currency::fromDouble(e.cantidadItem);
    vb::Currency cantidad;
    double exacta = 0;
    // Incoming rows post the item's quantity unless the article asks for a serial, has no sizes
    // and the item brings a lot. In that case a line split into several items posts 1 for each,
    // and a line with a single item posts its whole quantity: three such items give three rows of
    // 1.
    if (signo == 1) {
        const bool conSerieSinLote = !vb::Trim(e.serie).isEmpty() && vb::Trim(e.lote).isEmpty();
        if (banderaPermisiva(celda(colstk::PideTalle)) || conSerieSinLote || !(pideSerie && conLoteOSerie)) {
            cantidad = item;
            exacta = e.cantidadItem;
        } else if (e.cantidadItems > 1) {
            cantidad = vb::Currency::fromInt(1);
            exacta = 1;
        } else {
            cantidad = cantidadLinea;
            exacta = lineaExacta;
        }
    } else {
        // A coefficient that is blank or no number is simply not 1.
        const bool mismaUnidad = igualesTexto(vb::Trim(celda(colstk::Unidad)), vb::Trim(celda(colstk::UnidadBase)));
        const bool coeficienteUno = vb::Trim(celda(colstk::Coeficiente)) == QLatin1String("1")
                                    || (!vb::Trim(celda(colstk::Coeficiente)).isEmpty()
                                        && importe(celda(colstk::Coeficiente)) == vb::Currency::fromInt(1));
        // Outgoing rows can use the item's quantity only when line and base unit count the same;
        // with a coefficient of 12 the item and the line would be in different units, so the
        // line's quantity is kept.
        if ((e.cantidadItem > 0 || conLoteOSerie) && (mismaUnidad || coeficienteUno)) {
            cantidad = item;
            exacta = e.cantidadItem;
            // Must happen before the base quantity is worked out, which reads this cell. With an
            // item of 4 on a line of 10, the cell becomes 4 and the base quantity follows the
            // item, not the line.
            g.setTextMatrix(fila, colstk::CantidadBase, textoCantidad(exacta));
        } else {
            cantidad = cantidadLinea;
            exacta = lineaExacta;
        }
    }
    // The exact number stands only for the amount it rounds to.
    if (vb::Currency::fromDouble(exacta) != cantidad)
        exacta = cantidad.toDouble();
    const double cantidadFirmada = exacta * signo;
    // Stored without the sign, as the accounting entry expects; the row itself carries the signed
    // number.
    e.cantidadFila = exacta;
    f.cantidad("Cantidad", cantidadFirmada);
    g.setTextMatrix(fila, colstk::UnidadEquiv, codigoStock(celda(colstk::UnidadEquiv), 4));
    if (vb::Trim(celda(colstk::BaseConfirmada)).isEmpty())
        g.setTextMatrix(fila, colstk::BaseConfirmada, QStringLiteral("0"));

    // Quantity in the base unit. The equivalence columns are used only when
    // the line names its equivalent unit: a line without one (a count
    // sheet's adjustment) keeps its own quantity, so the balances by lot and
    // serial, which add CantidadUD, move with it.
    const QString unidadBase = vb::Trim(celda(colstk::UnidadBase));
    // Four sources, in order: the confirmed base quantity, the equivalent unit when the setting
    // and the line both have it, the base unit, and last the line's own unit. A confirmed line
    // without a base unit writes neither column.
    if (banderaPermisiva(celda(colstk::BaseConfirmada))) {
        if (!unidadBase.isEmpty()) {
            f.numero("CantidadUD", importe(celda(colstk::CantidadBase)) * signoCur);
            f.texto("IdUnidadBase", codigoStock(unidadBase, 4));
        }
    } else if (e.equivUD && !vb::Trim(celda(colstk::UnidadEquiv)).isEmpty()) {
        f.numero("CantidadUD", importe(celda(colstk::CantidadEquiv)) * signoCur);
        f.texto("IdUnidadBase", codigoStock(celda(colstk::UnidadEquiv), 4));
    } else if (!unidadBase.isEmpty()) {
        // The row's own quantity stands in for the base one when a lot or serial is posted, or
        // when an incoming line has no base quantity. So an incoming 5 with base 0 posts 5, while
        // an outgoing 5 without lot or serial and with base 60 posts -60.
        if (conLoteOSerie || (signo == 1 && importe(celda(colstk::CantidadBase)) == vb::Currency() && cantidadFirmada != 0))
            f.cantidad("CantidadUD", cantidadFirmada);
        else
            f.cantidad("CantidadUD", cantidadExacta(celda(colstk::CantidadBase)) * signo);
        f.texto("IdUnidadBase", codigoStock(unidadBase, 4));
    } else {
        f.cantidad("CantidadUD", conLoteOSerie ? cantidadFirmada : lineaExacta * signo);
        f.texto("IdUnidadBase", codigoStock(unidad, 4));
    }

    // Supplier account.
    QString cuenta = vb::Trim(e.cuenta);
    // The word PorDefault asks for the article's supplier account. When the article has none, the
    // account becomes NULL: the column is then left out, but cuentaResuelta still records the NULL
    // for the caller.
    if (igualesTexto(cuenta, QStringLiteral("PorDefault"))) {
        cuenta = articuloLeido().cuenta;
        if (cuenta.isEmpty())
            cuenta = kNullSql;
    }
    e.cuentaResuelta = cuenta;
    if (!esNullTexto(cuenta))
        f.texto("CuentaProveedor", cuenta);

    // Per-row values of the marker.
    if (e.marcaMotivo)
        e.motivo = codigoStock(celda(colstk::MotivoLinea), 4);
    f.texto("IdMotivoStock", codigoStock(sinApostrofes(e.motivo), 4));
    f.numero("PrecioVenta", importe(celda(colstk::PrecioVenta)));
    f.numero("Importe_S_Iva", importe(celda(colstk::ImporteSinIva)));
    vb::Currency costo = importe(celda(colstk::Costo));
    // A line cost of zero counts as no cost, so the article's is taken; costoFila receives the
    // same figure the row does.
    if (costo == vb::Currency())
        costo = articuloLeido().costo;
    f.numero("Costo", costo);
    e.costoFila = costo;
    e.importeSinIvaFila = importe(celda(colstk::ImporteSinIva));
    f.numero("Impuestos", importe(celda(colstk::ImpInternos)) + importe(celda(colstk::ImpInternos2)));
    f.numero("DtoItem", importe(celda(colstk::Descuento)));
    // The origin cell packs two fields by position: characters 1 to 4 are the type and 5 to 17 the
    // document. "FAC 0001A00000123" gives FAC and 0001A00000123.
    if (e.marcaTcOrigen) {
        const QString t = sinApostrofes(vb::Trim(vb::Mid(celda(colstk::Origen), 1, 4)));
        f.texto("Tc_Origen", t);
        e.tcOrigen = t;
    } else if (esNullTexto(e.tcOrigen)) {
        f.nulo("Tc_Origen");
    } else {
        f.texto("Tc_Origen", sinApostrofes(e.tcOrigen));
    }
    if (e.marcaCpteOrigen) {
        const QString cpte = vb::Trim(vb::Mid(celda(colstk::Origen), 5, 13));
        f.texto("IdComprobante_Origen", cpte);
        // Quoted here because the state holds this field as a literal, which the other branch
        // writes through `sql` as it stands.
        e.comprobanteOrigen = textoSql(cpte);
    } else {
        f.sql("IdComprobante_Origen", e.comprobanteOrigen);
    }
    f.numero("Id_Origen", importe(celda(colstk::IdOrigenLinea)));
    vb::Currency iva = importe(celda(colstk::TasaIva));
    // A blank cell reads as 0, as any text that is no number does.
    const QString exento = celda(colstk::Exento);
    // -1 is the true value of a VB boolean. A zero rate is kept only on a line marked exempt with
    // it; any other zero is replaced by the document's rate, and a nonzero rate is left alone.
    if (iva == vb::Currency() && (exento.isEmpty() || u.TextoAEntero(exento) != -1))
        iva = vb::Currency::fromDouble(e.tasaPIVA);
    f.numero("IVARI", iva);
    f.numero("IVARNI", importe(celda(colstk::ImporteIvaRni)));
    if (!esNullTexto(e.idTecnico))
        f.texto("IdTecnico", codigoStock(e.idTecnico, 4));
    // Filled in only after the quantity was chosen, where a blank coefficient does not count as 1;
    // EQUIV_UDBASE below reads the filled cell.
    if (vb::Trim(celda(colstk::Coeficiente)).isEmpty())
        g.setTextMatrix(fila, colstk::Coeficiente, QStringLiteral("1"));
    f.numero("EQUIV_UDBASE", importe(celda(colstk::Coeficiente)));
    f.numero("IDINSERT", importe(celda(colstk::IdInsert)));
    f.numero("IDCOMPULSA", importe(celda(colstk::IdCompulsa)));
    f.numero("Oferta", importe(celda(colstk::Oferta)));
    f.texto("IdVendedor", e.idVendedor);
    f.numero("Importe_Ud", importe(celda(colstk::ImporteUd)));
    f.texto("Ud_Pr", codigoStock(celda(colstk::UnidadPrecio), 4));
    f.texto("UNEGOCIO", codigoStock(app::gUNegocio, 4));
    f.texto("ARTMONEDA", codigoStock(e.artMoneda, 4));
    f.numero("ARTCOTIZACION", e.artCotizacion);
    f.numero("EnComodato", importe(celda(colstk::Comodato)));
    // Set and not cleared here, so one lent line marks the whole call.
    if (importe(celda(colstk::Comodato)) == vb::Currency::fromInt(1))
        e.comodato = true;
    f.entero("CANT_BL", medidaFila(celda(colstk::Bultos), signo));
    f.entero("CANT_KG", medidaFila(celda(colstk::Kg), signo));
    f.entero("CANT_M3", medidaFila(celda(colstk::M3), signo));

    return conTexto ? f.insert(QStringLiteral("V_MV_STOCK")) : QString();
}

// One spare buffer per thread, so rows on different threads do not share it and no lock is needed.
std::vector<FilaStock::Columna>& FilaStock::libres() {
    thread_local std::vector<Columna> columnas;
    return columnas;
}

// Leaves the larger of the two buffers as the spare; the smaller one is freed with the row. The
// columns are cleared first so that the spare holds room but no texts.
FilaStock::~FilaStock() {
    std::vector<Columna>& l = libres();
    if (columnas_.capacity() > l.capacity()) {
        columnas_.clear();
        l.swap(columnas_);
    }
}

void FilaStock::limpia() {
    // Only a row without storage takes the spare, leaving an empty one behind. A second row alive
    // at the same time therefore finds nothing to take and reserves its own.
    if (columnas_.capacity() == 0)
        columnas_.swap(libres());
    columnas_.clear();
    columnas_.reserve(48);
}

// The column name is kept as a pointer, here and later in InsertFilaStock, which outlives the row.
// Pass string literals, not the text of a temporary.
void FilaStock::texto(const char* campo, const QString& valor) { columnas_.push_back({campo, Tipo::Texto, valor, 0}); }
void FilaStock::numero(const char* campo, vb::Currency valor) {
    columnas_.push_back({campo, Tipo::Numero, QString(), valor.raw()});
}
void FilaStock::cantidad(const char* campo, double valor) {
    // The round trip decides: 2.5 comes back equal and is stored as an amount, while 0.33333 comes
    // back as 0.3333 and is stored as a floating number.
    const vb::Currency c = vb::Currency::fromDouble(valor);
    if (c.toDouble() == valor)
        numero(campo, c);
    else
        columnas_.push_back({campo, Tipo::Doble, QString(), 0, valor});
}
void FilaStock::entero(const char* campo, qint64 valor) { columnas_.push_back({campo, Tipo::Entero, QString(), valor}); }
void FilaStock::nulo(const char* campo) { columnas_.push_back({campo, Tipo::Nulo, QString(), 0}); }
void FilaStock::sql(const char* campo, const QString& literal) {
    columnas_.push_back({campo, Tipo::Sql, literal, 0});
}

QString FilaStock::textoSql(const Columna& c) const {
    switch (c.tipo) {
    case Tipo::Texto:
        // The qualification is needed because this member has the same name as the free function
        // and hides it.
        return posting::textoSql(c.texto);
    case Tipo::Numero:
        return numeroSql(vb::Currency::fromRaw(c.numero));
    case Tipo::Entero:
        return QString::number(c.numero);
    case Tipo::Nulo:
        return kNullSql;
    case Tipo::Doble:
        return textoCantidad(c.doble);
    case Tipo::Sql:
        break;
    }
    return c.texto;
}

QString FilaStock::insert(const QString& tabla) const {
    ParesFila pares;
    for (const Columna& c : columnas_)
        pares.agrega(c.campo, textoSql(c));
    return pares.insert(tabla);
}

// Two rows share a statement when table, column names, their order and any literal starting with a
// brace are the same. The type of a bound value does not count: a Null and a text in the same
// column both go to a "?".
bool InsertFilaStock::mismaForma(const QString& tabla, const FilaStock& fila) const {
    if (texto_.isEmpty() || tabla != tabla_ || fila.columnas_.size() != campos_.size())
        return false;
    for (size_t i = 0; i < campos_.size(); ++i) {
        const FilaStock::Columna& c = fila.columnas_[i];
        // Equal pointers settle most columns at once; the text is compared because equal names may
        // come from different literals.
        if (c.campo != campos_[i] && std::strcmp(c.campo, campos_[i]) != 0)
            return false;
        const bool literal = c.tipo == FilaStock::Tipo::Sql && c.texto.startsWith(QLatin1Char('{'));
        if (literal ? c.texto != literales_[i] : !literales_[i].isEmpty())
            return false;
    }
    return true;
}

// Appends one value for each "?" of the row, in column order. It relies on `literales_` describing
// this very row, so the form must have been checked or rebuilt before the call.
void InsertFilaStock::valoresDe(const FilaStock& fila, std::vector<QVariant>& destino) const {
    for (size_t i = 0; i < fila.columnas_.size(); ++i) {
        const FilaStock::Columna& c = fila.columnas_[i];
        switch (c.tipo) {
        case FilaStock::Tipo::Texto:
            destino.emplace_back(c.texto);
            break;
        case FilaStock::Tipo::Numero:
            destino.push_back(valorNumeroFila(vb::Currency::fromRaw(c.numero)));
            break;
        case FilaStock::Tipo::Entero:
            destino.emplace_back(qlonglong(c.numero));
            break;
        case FilaStock::Tipo::Doble:
            destino.emplace_back(c.doble);
            break;
        case FilaStock::Tipo::Nulo:
            destino.emplace_back();
            break;
        case FilaStock::Tipo::Sql:
            // A literal already standing in the statement text has no "?" and so adds no value;
            // adding one would shift all that follow.
            if (literales_[i].isEmpty()) {
                if (literalesLeidos_.size() < fila.columnas_.size())
                    literalesLeidos_.resize(fila.columnas_.size());
                std::optional<std::pair<QString, QVariant>>& leido = literalesLeidos_[i];
                // An entry is reused only if its text matches, so the cache stays right when the
                // form changes and a position comes to hold another column.
                if (!leido || leido->first != c.texto)
                    leido.emplace(c.texto, valorLiteralFila(c.texto));
                destino.push_back(leido->second);
            }
            break;
        }
    }
}

QString InsertFilaStock::textoDe(int filas) const {
    QString t = QStringLiteral("INSERT INTO ") + tabla_ + columnas_ + QStringLiteral(" VALUES ");
    t.reserve(t.size() + filas * (marcas_.size() + 1));
    for (int i = 0; i < filas; ++i) {
        if (i)
            t += QLatin1Char(',');
        t += marcas_;
    }
    return t;
}

void InsertFilaStock::ejecuta(db::DB_Dll& base, const QString& tabla, const FilaStock& fila) {
    // The kept rows must be written before any field changes, since `graba` builds their statement
    // from the old table, marks and batch size.
    if (!mismaForma(tabla, fila)) {
        // Rows kept under the old form go first, in their order.
        graba(base);
        tabla_ = tabla;
        campos_.clear();
        literales_.clear();
        QStringList columnas, marcas;
        int enlazados = 0;
        for (const FilaStock::Columna& c : fila.columnas_) {
            campos_.push_back(c.campo);
            columnas << QString::fromLatin1(c.campo);
            const bool literal = c.tipo == FilaStock::Tipo::Sql && c.texto.startsWith(QLatin1Char('{'));
            // a date literal: constant through a document
            literales_.push_back(literal ? c.texto : QString());
            marcas << (literal ? c.texto : QStringLiteral("?"));
            enlazados += literal ? 0 : 1;
        }
        columnas_ = QLatin1Char('(') + columnas.join(QLatin1Char(',')) + QLatin1Char(')');
        marcas_ = QLatin1Char('(') + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
        texto_ = textoDe(1);
        // SQL Server takes at most 2,100 values in one statement.
        filasPorLote_ = std::max(1, 2000 / std::max(1, enlazados));
        textoLote_ = filasPorLote_ > 1 ? textoDe(filasPorLote_) : texto_;
    }
    if (!agrupa_)
        graba(base);   // rows kept before the grouping ended go first
    if (agrupa_) {
        valoresDe(fila, lote_);
        // A full batch is sent deferred, so the call that completes it may return before the
        // database has answered. An incomplete batch stays in memory until `graba` is called or
        // the form changes.
        if (++filasLote_ == filasPorLote_)
            graba(base, true);
        return;
    }
    valores_.clear();
    valoresDe(fila, valores_);
    ado::Command cmd;
    cmd.setActiveConnection(base.gCnn);
    cmd.setCommandText(texto_);
    cmd.ExecuteBound(nullptr, valores_, ado::adExecuteNoRecords);
}

void InsertFilaStock::graba(db::DB_Dll& base, bool diferida) {
    if (filasLote_ == 0)
        return;
    // Count and values are taken out of the object before the statement runs, so if it raises, the
    // same rows are not kept and sent again by a later call.
    const int filas = filasLote_;
    std::vector<QVariant> valores;
    valores.swap(lote_);
    filasLote_ = 0;
    lote_.reserve(valores.size());
    ado::Command cmd;
    cmd.setActiveConnection(base.gCnn);
    // Full batches share one ready-made text; a shorter remainder needs a text with exactly as
    // many groups as it has rows.
    cmd.setCommandText(filas == filasPorLote_ ? textoLote_ : textoDe(filas));
    // The rows kept are the caller's one piece of work: it rolls back on any
    // failure. A full batch may go ahead while the next one is built; the
    // caller waits for it (ClsCmnCptes::EsperaFilasStock) before it reads.
    long opciones = long(ado::adExecuteNoRecords) | long(ado::adExecuteWholeWork);
    if (diferida)
        opciones |= long(ado::adExecuteDeferred);
    cmd.ExecuteBound(nullptr, valores, opciones);
}

// Drops the rows not sent yet and keeps the prepared form for the next ones. Batches already sent
// are undone only by the caller's rollback.
void InsertFilaStock::descarta() {
    lote_.clear();
    filasLote_ = 0;
}

} // namespace documents::posting

namespace documents {

// The first object alive is the one consulted. One created while it stands does not replace it,
// and the articles added to that inner one are not found by `busca`.
ArticulosPrecargadosStock::ArticulosPrecargadosStock() {
    if (!posting::gArticulosPrecargados)
        posting::gArticulosPrecargados = this;
}

ArticulosPrecargadosStock::~ArticulosPrecargadosStock() {
    // The check keeps an inner object from unregistering the outer one when it goes.
    if (posting::gArticulosPrecargados == this)
        posting::gArticulosPrecargados = nullptr;
}

void ArticulosPrecargadosStock::agrega(const QString& codigo, const vb::Value& cuentaProveedor, const vb::Value& costo,
                                       const vb::Value& cuentaContable) {
    datos_.insert(codigo, Datos{cuentaProveedor, costo, cuentaContable});
}

// Holds a single article, replaced at each call, for a caller that has just read it. `busca` looks
// here first, so it takes precedence over an entry with the same code added by `agrega`.
void ArticulosPrecargadosStock::fijaActual(const QString& codigo, const vb::Value& cuentaProveedor,
                                           const vb::Value& costo, const vb::Value& cuentaContable) {
    hayActual_ = true;
    codigoActual_ = codigo;
    actual_ = Datos{cuentaProveedor, costo, cuentaContable};
}

// Searches the registered object, whichever instance that is. Null means that nothing is preloaded
// or the code is not there, and leeArticulo then queries. The pointer leads into the object's own
// storage, so its fields must be read before that object is changed or destroyed.
const ArticulosPrecargadosStock::Datos* ArticulosPrecargadosStock::busca(const QString& codigo) {
    const ArticulosPrecargadosStock* p = posting::gArticulosPrecargados;
    if (!p)
        return nullptr;
    if (p->hayActual_ && p->codigoActual_ == codigo)
        return &p->actual_;
    const auto it = p->datos_.constFind(codigo);
    return it == p->datos_.constEnd() ? nullptr : &*it;
}

} // namespace documents
