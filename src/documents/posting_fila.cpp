// One row of V_MV_STOCK from one line of a document's articles grid: the
// columns in their fixed order, each value already an SQL literal.
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/globals.h"
#include "db/builder.h"
#include "lookup/existearticulo.h"
#include "platform/ado/command.h"
#include "platform/companion/globales.h"
#include "platform/vb/text.h"

#include <cmath>
#include <limits>

namespace documents::posting {

namespace {

const QString kNullSql = QStringLiteral("NULL");

QString sinApostrofes(const QString& s) { return QString(s).remove(QLatin1Char('\'')); }

bool esNullTexto(const QString& s) { return igualesTexto(vb::Trim(s), kNullSql); }

// A lot or serial: NULL when blank, cut to 25 characters when longer.
QString loteOSerieSql(const QString& valor) {
    const QString t = vb::Trim(valor);
    if (t.isEmpty())
        return kNullSql;
    return textoSql(t.size() > 25 ? t.left(25) : valor);
}

// Packages, kilograms and cubic metres: whole numbers, halves to even, with
// the sign of the pass; beyond 32 bits is an overflow.
QString medidaSql(const QString& celda, int signo) {
    const double redondeado = std::nearbyint(doble(celda));
    if (redondeado > std::numeric_limits<qint32>::max() || redondeado < std::numeric_limits<qint32>::min())
        throw core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento"));
    return QString::number(qint64(redondeado) * signo);
}

QString plano(double secuencia) {
    return secuencia == std::floor(secuencia) ? QString::number(qint64(secuencia)) : numeroSql(secuencia);
}

struct DatosArticulo {
    bool leido = false;
    QString cuenta;
    vb::Currency costo;
};

// The preloaded articles while a caller keeps them (see posting.h).
const QHash<QString, ArticulosPrecargadosStock::Datos>* gArticulosPrecargados = nullptr;

DatosArticulo leeArticulo(const QString& codigo25) {
    DatosArticulo d;
    if (const ArticulosPrecargadosStock::Datos* p = ArticulosPrecargadosStock::busca(codigo25)) {
        // The same fields the query below reads, taken the same way.
        const vexalon2::Utiles& u = vexalon2::gUtiles();
        d.cuenta = vb::Trim(u.ValorCampo(p->cuentaProveedor).text());
        d.costo = importe(u.ValorCampo(p->costo).text());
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

QString sentenciaFilaStock(EstadoPosteo& e, int fila, std::vector<db::CampoValor>* salida, bool conTexto) {
    ctl::FlexGrid& g = *e.grid;
    const auto celda = [&](int c) { return g.TextMatrix(fila, c); };
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    const int signo = e.signo;
    const vb::Currency signoCur = vb::Currency::fromInt(signo);
    const QString articulo = codigoStock(celda(colstk::Articulo), 25);
    const bool conLoteOSerie = !vb::Trim(e.lote).isEmpty() || !vb::Trim(e.serie).isEmpty();
    const bool pideSerie = banderaPermisiva(celda(colstk::PideSerie));
    DatosArticulo art;
    const auto articuloLeido = [&]() -> const DatosArticulo& {
        if (!art.leido)
            art = leeArticulo(articulo);
        return art;
    };

    ParesFila pares;
    const auto par = [&](const char* campo, const QString& valor) { pares.agrega(campo, valor); };

    par("TC", textoSql(codigoStock(e.tc, 4)));
    par("IdComprobante", textoSql(e.sucNroLetra));
    if (!e.compras)
        par("IdComplemento", db::DB_Dll::SQLValue(vb::Value(e.idComplemento), QStringLiteral("")));
    par("Secuencia", plano(e.secuencia));
    par("Fecha", e.fechaSql);
    if (!vb::Trim(app::gCaja).isEmpty()) {
        app::gCaja = sinApostrofes(app::gCaja);
        par("IdCaja", textoSql(codigoStock(app::gCaja, 4)));
    }

    // Depots. The marker "ELDELGRID" is never written: a line without its
    // own depot takes the default depot.
    const QString depositoLinea = vb::Trim(celda(colstk::Deposito));
    QString deposito;
    if (e.pasada == 1) {
        if (e.signoRemota == 1 && !e.marcaDeposito)
            deposito = e.idDeposito;
        else if (!depositoLinea.isEmpty())
            deposito = textoSql(codigoStock(depositoLinea, 4));
        else
            deposito = e.marcaDeposito ? e.depositoDefault : e.idDeposito;
        e.depositoPrimeraPasada[fila] = deposito;
    } else {
        deposito = e.idDepositoDestino;
    }
    par("IdDeposito", deposito);
    if (e.esTransferencia) {
        QString destino = e.pasada == 1 ? e.idDepositoDestino : e.depositoPrimeraPasada[fila];
        if (vb::Trim(destino).isEmpty() || esNullTexto(destino))
            destino = QStringLiteral("null");
        par("IDDEPOSITO_DESTINO", destino);
    }
    par("IdPosicion", textoSql(sinApostrofes(vb::Trim(celda(colstk::Posicion)))));
    par("IdArticulo", textoSql(articulo));
    QString descripcion = vb::Trim(celda(colstk::Descripcion));
    if (descripcion.size() > e.lenDesc)
        descripcion = descripcion.left(e.lenDesc);
    par("Descripcion", textoSql(sinApostrofes(descripcion)));
    par("NroLote", loteOSerieSql(e.lote));

    // Customs data of the item's own lot.
    QString despachoControlado, despachoOrigen;
    if (!vb::Trim(e.lote).isEmpty())
        lookup::ObtieneDatosDespacho(e.lote, despachoControlado, despachoOrigen);
    QString controlado;
    for (const QString& c : {vb::Trim(celda(colstk::ControladoPor)), sinApostrofes(vb::Trim(celda(colstk::Aduana))),
                             sinApostrofes(vb::Trim(e.aduana)), vb::Trim(despachoControlado)}) {
        if (!c.isEmpty()) {
            controlado = c;
            break;
        }
    }
    par("ControladoPor", textoSql(controlado));
    QString origen = kNullSql;
    for (const QString& c : {celda(colstk::OrigenLote), e.loteOrigen, despachoOrigen}) {
        if (!vb::Trim(c).isEmpty()) {
            origen = textoSql(codigoStock(c, 4));
            break;
        }
    }
    par("IdOrigen", origen);
    const bool segundaDeTransferencia = e.esTransferencia && e.pasada == 2 && signo == 1;
    par("NroSerie", segundaDeTransferencia && !pideSerie ? kNullSql : loteOSerieSql(e.serie));
    const QString unidad = vb::Trim(celda(colstk::Unidad));
    par("IdUnidad", unidad.isEmpty() ? kNullSql : textoSql(codigoStock(unidad, 4)));

    // Quantity.
    const vb::Currency cantidadLinea = importe(celda(colstk::Cantidad));
    const vb::Currency item = vb::Currency::fromDouble(e.cantidadItem);
    vb::Currency cantidad;
    if (signo == 1) {
        const bool conSerieSinLote = !vb::Trim(e.serie).isEmpty() && vb::Trim(e.lote).isEmpty();
        if (banderaPermisiva(celda(colstk::PideTalle)) || conSerieSinLote || !(pideSerie && conLoteOSerie))
            cantidad = item;
        else if (e.cantidadItems > 1)
            cantidad = vb::Currency::fromInt(1);
        else
            cantidad = cantidadLinea;
    } else {
        // A coefficient that is blank or no number is simply not 1.
        const bool mismaUnidad = igualesTexto(vb::Trim(celda(colstk::Unidad)), vb::Trim(celda(colstk::UnidadBase)));
        const bool coeficienteUno = vb::Trim(celda(colstk::Coeficiente)) == QLatin1String("1")
                                    || (!vb::Trim(celda(colstk::Coeficiente)).isEmpty()
                                        && importe(celda(colstk::Coeficiente)) == vb::Currency::fromInt(1));
        if ((e.cantidadItem > 0 || conLoteOSerie) && (mismaUnidad || coeficienteUno)) {
            cantidad = item;
            g.setTextMatrix(fila, colstk::CantidadBase, item.toString());
        } else {
            cantidad = cantidadLinea;
        }
    }
    const vb::Currency cantidadFirmada = cantidad * signoCur;
    par("Cantidad", numeroSql(cantidadFirmada));
    g.setTextMatrix(fila, colstk::UnidadEquiv, codigoStock(celda(colstk::UnidadEquiv), 4));
    if (vb::Trim(celda(colstk::BaseConfirmada)).isEmpty())
        g.setTextMatrix(fila, colstk::BaseConfirmada, QStringLiteral("0"));

    // Quantity in the base unit. The equivalence columns are used only when
    // the line names its equivalent unit: a line without one (a count
    // sheet's adjustment) keeps its own quantity, so the balances by lot and
    // serial, which add CantidadUD, move with it.
    const QString unidadBase = vb::Trim(celda(colstk::UnidadBase));
    if (banderaPermisiva(celda(colstk::BaseConfirmada))) {
        if (!unidadBase.isEmpty()) {
            par("CantidadUD", numeroSql(importe(celda(colstk::CantidadBase)) * signoCur));
            par("IdUnidadBase", textoSql(codigoStock(unidadBase, 4)));
        }
    } else if (e.equivUD && !vb::Trim(celda(colstk::UnidadEquiv)).isEmpty()) {
        par("CantidadUD", numeroSql(importe(celda(colstk::CantidadEquiv)) * signoCur));
        par("IdUnidadBase", textoSql(codigoStock(celda(colstk::UnidadEquiv), 4)));
    } else if (!unidadBase.isEmpty()) {
        const vb::Currency base77 = importe(celda(colstk::CantidadBase));
        vb::Currency ud;
        if (conLoteOSerie || (signo == 1 && base77 == vb::Currency() && cantidadFirmada != vb::Currency()))
            ud = cantidadFirmada;
        else
            ud = base77 * signoCur;
        par("CantidadUD", numeroSql(ud));
        par("IdUnidadBase", textoSql(codigoStock(unidadBase, 4)));
    } else {
        par("CantidadUD", numeroSql(conLoteOSerie ? cantidadFirmada : cantidadLinea * signoCur));
        par("IdUnidadBase", textoSql(codigoStock(unidad, 4)));
    }

    // Supplier account.
    QString cuenta = vb::Trim(e.cuenta);
    if (igualesTexto(cuenta, QStringLiteral("PorDefault"))) {
        cuenta = articuloLeido().cuenta;
        if (cuenta.isEmpty())
            cuenta = kNullSql;
    }
    e.cuentaResuelta = cuenta;
    if (!esNullTexto(cuenta))
        par("CuentaProveedor", textoSql(cuenta));

    // Per-row values of the marker.
    if (e.marcaMotivo)
        e.motivo = codigoStock(celda(colstk::MotivoLinea), 4);
    par("IdMotivoStock", textoSql(codigoStock(sinApostrofes(e.motivo), 4)));
    par("PrecioVenta", numeroSql(importe(celda(colstk::PrecioVenta))));
    par("Importe_S_Iva", numeroSql(importe(celda(colstk::ImporteSinIva))));
    vb::Currency costo = importe(celda(colstk::Costo));
    if (costo == vb::Currency())
        costo = articuloLeido().costo;
    par("Costo", numeroSql(costo));
    par("Impuestos", numeroSql(importe(celda(colstk::ImpInternos)) + importe(celda(colstk::ImpInternos2))));
    par("DtoItem", numeroSql(importe(celda(colstk::Descuento))));
    QString tcOrigen, cpteOrigen;
    if (e.marcaTcOrigen) {
        const QString t = sinApostrofes(vb::Trim(vb::Mid(celda(colstk::Origen), 1, 4)));
        tcOrigen = textoSql(t);
        e.tcOrigen = t;
    } else {
        tcOrigen = esNullTexto(e.tcOrigen) ? kNullSql : textoSql(sinApostrofes(e.tcOrigen));
    }
    if (e.marcaCpteOrigen) {
        cpteOrigen = textoSql(vb::Trim(vb::Mid(celda(colstk::Origen), 5, 13)));
        e.comprobanteOrigen = cpteOrigen;
    } else {
        cpteOrigen = e.comprobanteOrigen;
    }
    par("Tc_Origen", tcOrigen);
    par("IdComprobante_Origen", cpteOrigen);
    par("Id_Origen", numeroSql(importe(celda(colstk::IdOrigenLinea))));
    vb::Currency iva = importe(celda(colstk::TasaIva));
    if (iva == vb::Currency() && u.TextoAEntero(celda(colstk::Exento)) != -1)
        iva = vb::Currency::fromDouble(e.tasaPIVA);
    par("IVARI", numeroSql(iva));
    par("IVARNI", numeroSql(importe(celda(colstk::ImporteIvaRni))));
    if (!esNullTexto(e.idTecnico))
        par("IdTecnico", textoSql(codigoStock(e.idTecnico, 4)));
    if (vb::Trim(celda(colstk::Coeficiente)).isEmpty())
        g.setTextMatrix(fila, colstk::Coeficiente, QStringLiteral("1"));
    par("EQUIV_UDBASE", numeroSql(importe(celda(colstk::Coeficiente))));
    par("IDINSERT", numeroSql(importe(celda(colstk::IdInsert))));
    par("IDCOMPULSA", numeroSql(importe(celda(colstk::IdCompulsa))));
    par("Oferta", numeroSql(importe(celda(colstk::Oferta))));
    par("IdVendedor", textoSql(e.idVendedor));
    par("Importe_Ud", numeroSql(importe(celda(colstk::ImporteUd))));
    par("Ud_Pr", textoSql(codigoStock(celda(colstk::UnidadPrecio), 4)));
    par("UNEGOCIO", textoSql(codigoStock(app::gUNegocio, 4)));
    par("ARTMONEDA", textoSql(codigoStock(e.artMoneda, 4)));
    par("ARTCOTIZACION", numeroSql(e.artCotizacion));
    par("EnComodato", numeroSql(importe(celda(colstk::Comodato))));
    if (importe(celda(colstk::Comodato)) == vb::Currency::fromInt(1))
        e.comodato = true;
    par("CANT_BL", medidaSql(celda(colstk::Bultos), signo));
    par("CANT_KG", medidaSql(celda(colstk::Kg), signo));
    par("CANT_M3", medidaSql(celda(colstk::M3), signo));

    if (salida)
        *salida = pares.lista();
    return conTexto ? pares.insert(QStringLiteral("V_MV_STOCK")) : QString();
}

void ejecutaFilaPreparada(db::DB_Dll& base, const QString& tabla, const std::vector<db::CampoValor>& pares) {
    QStringList columnas, marcas;
    std::vector<vb::Value> valores;
    for (const db::CampoValor& p : pares) {
        columnas << p.Campo;
        const QString& v = p.Valor;
        if (v.startsWith(QLatin1Char('{'))) {
            marcas << v;   // a date literal: constant through a document
            continue;
        }
        marcas << QStringLiteral("?");
        if (igualesTexto(v, kNullSql))
            valores.push_back(vb::Value::null());
        else if (v.startsWith(QLatin1Char('\'')))
            valores.push_back(vb::Value(v.mid(1, v.size() - 2).replace(QLatin1String("''"), QLatin1String("'"))));
        else if (v.contains(QLatin1Char('.')) || v.contains(QLatin1Char('E'), Qt::CaseInsensitive))
            valores.push_back(vb::Value(v.toDouble()));
        else
            valores.push_back(vb::Value::longValue(v.toLongLong()));
    }
    ado::Command cmd;
    cmd.setActiveConnection(base.gCnn);
    cmd.setCommandText(QStringLiteral("INSERT INTO ") + tabla + QLatin1Char('(') + columnas.join(QLatin1Char(','))
                       + QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')'));
    cmd.Execute(nullptr, valores, ado::adExecuteNoRecords);
}

} // namespace documents::posting

namespace documents {

ArticulosPrecargadosStock::ArticulosPrecargadosStock() {
    if (!posting::gArticulosPrecargados)
        posting::gArticulosPrecargados = &datos_;
}

ArticulosPrecargadosStock::~ArticulosPrecargadosStock() {
    if (posting::gArticulosPrecargados == &datos_)
        posting::gArticulosPrecargados = nullptr;
}

void ArticulosPrecargadosStock::agrega(const QString& codigo, const vb::Value& cuentaProveedor, const vb::Value& costo) {
    datos_.insert(codigo, Datos{cuentaProveedor, costo});
}

const ArticulosPrecargadosStock::Datos* ArticulosPrecargadosStock::busca(const QString& codigo) {
    if (!posting::gArticulosPrecargados)
        return nullptr;
    const auto it = posting::gArticulosPrecargados->constFind(codigo);
    return it == posting::gArticulosPrecargados->constEnd() ? nullptr : &*it;
}

} // namespace documents
