// Opening a sheet, validating the header and grid fields, the field lookups
// and the range filters.
#include "app/fechas.h"
#include "app/settings.h"
#include "app/texto.h"
#include "counts/diferencia.h"
#include "counts/enlacegrilla.h"
#include "counts/planilla.h"
#include "db/quoting.h"
#include "lookup/clscons3.h"
#include "lookup/existearticulo.h"
#include "lookup/subconsultalike.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <algorithm>

namespace counts {

namespace {

constexpr char kTituloValidacion[] = "Aviso al operador...";

bool mismoCampo(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A number as the clerk types it: digits, one decimal separator of the
// workstation (or a point), an optional sign.
bool esNumeroTecleado(const QString& texto) {
    const QString sep = vexalon2::gControles().SeparadorDecimal();
    QString t = texto;
    if (!sep.isEmpty())
        t.replace(sep, QStringLiteral("."));
    bool ok = false;
    t.toDouble(&ok);
    return ok && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

// The decimals of a number as the clerk types it (its decimal separator
// or a point).
int decimalesTecleados(const QString& texto) {
    const QString sep = vexalon2::gControles().SeparadorDecimal();
    QString t = texto.trimmed();
    if (!sep.isEmpty())
        t.replace(sep, QStringLiteral("."));
    const qsizetype punto = t.lastIndexOf(QLatin1Char('.'));
    if (punto < 0)
        return 0;
    while (t.endsWith(QLatin1Char('0')))   // "2,3400" keeps two
        t.chop(1);
    return int(std::max<qsizetype>(0, t.size() - punto - 1));
}

QString textoFecha(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString valorTexto(const ado::Recordset& rs, const char* campo) {
    const vb::Value v = rs.Fields(QString::fromLatin1(campo)).Value();
    return v.isNull() ? QString() : v.text();
}

} // namespace

void Planilla::DetalleOn(bool on) {
    controles.detalleOn = on;
    controles.numeroHabilitado = controles.fechaHabilitada = controles.depositoHabilitado = controles.obsHabilitado = true;
    controles.cerrarHabilitado = on;
    controles.importarHabilitado = on;
    controles.borrarHabilitado = on;
    controles.filtrarHabilitado = on;
    controles.porConsolidado = false;
    controles.revalorizarHabilitado = true;
    // A load switches the window on again: a sheet whose header is stored
    // keeps its number (and depot) closed, so that no number typed there can
    // take the commands over to another sheet.
    if (on && CabeceraGrabada)
        muestraCabeceraGrabada();
}

void Planilla::muestraCabeceraGrabada() {
    CabeceraGrabada = true;
    if (!controles.detalleOn)
        return;
    controles.numeroHabilitado = controles.depositoHabilitado = false;
    controles.fechaHabilitada = controles.fechaHabilitada && Consolidado == 0;
}

void Planilla::HabilitaFiltros(bool habilitar) {
    filtros.habilitados = habilitar;
    controles.filtrarHabilitado = habilitar;
    if (!habilitar) {
        for (QString* t : {&filtros.StockDesde, &filtros.StockHasta, &filtros.RubroDesde, &filtros.RubroHasta,
                           &filtros.TipoDesde, &filtros.TipoHasta, &filtros.FliaDesde, &filtros.FliaHasta})
            t->clear();
    }
}

void Planilla::AsignarDatos() {
    const auto n = numero();
    if (!n)
        return;
    ModoModificacion = true;
    // The sheet shown read again (after lines were deleted, an import, a
    // revaluation) keeps what its interfaces tab holds.
    const bool recarga = CabeceraGrabada;
    QString holder;
    if (!TomaBloqueo(*n, &holder)) {
        // Another workstation took the sheet between the test and now.
        if (!holder.isEmpty())
            ui::msgBox(QStringLiteral("El usuario: ") + holder
                           + QStringLiteral(", esta modificando este comprobante!\r\nNo puede modificarlo!"),
                       ui::Buttons::OK, ui::Icon::Critical);
        ModoModificacion = false;
        ErrorValidacion = true;
        return;
    }
    ado::Recordset rs;
    QString sql = sqlCabecera(*n);
    base_.AbrirRecordset(sql, rs, nullptr, 0, 1);
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        base_.CierraRecordset(rs);
        ui::msgBox(QStringLiteral("No se encontró la Planilla Nro %1.").arg(*n), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloValidacion));
        ModoModificacion = false;
        ErrorValidacion = true;
        return;
    }
    // The grid is laid out anew only now: a sheet that cannot be opened
    // leaves the lines shown as they were.
    InicializaGrids();
    TitularAjeno.clear();
    CabeceraGrabada = true;
    IdInventario = valorTexto(rs, "IDINVENTARIO").trimmed();
    const vb::Value fecha = rs.Fields(QStringLiteral("FECHA")).Value();
    Fecha = fecha.isNull() ? QString() : textoFecha(vb::CDate(fecha).date());
    IdDeposito = valorTexto(rs, "IDDEPOSITO").trimmed();
    // The depot's description beside its code, as when it is typed.
    controles.lblDep = IdDeposito.isEmpty()
                           ? QStringLiteral("...")
                           : base_.DatosTabla(QStringLiteral("V_TA_DEPOSITO"), vexalon2::gUtiles().CompletaCodigo(IdDeposito, 4),
                                              QStringLiteral("DESCRIPCION"), QStringLiteral("IDDEPOSITO"), 8, QString(), true,
                                              false)
                                 .text();
    PlanillaFinalizada = rs.Fields(QStringLiteral("FINALIZADA")).Value().toDouble() != 0;
    Consolidado = int(rs.Fields(QStringLiteral("CONSOLIDADO")).Value().toDouble());
    AjusteStock = valorTexto(rs, "AJUSTESTOCK").trimmed();
    if (Consolidado == -1)
        controles.mensajeEstado = QStringLiteral("PLANILLA DE CIERRE CONSOLIDADO");
    else if (Consolidado > 0)
        controles.mensajeEstado = QStringLiteral("Consolidado en la Planilla") + QString::number(Consolidado);
    Obs = valorTexto(rs, "OBSERVACIONES");
    OtrosFiltros.clear();
    base_.CierraRecordset(rs);
    // Opening keeps the stored stock: only a date the user changes afterwards
    // recalculates it.
    FechaAnterior = Fecha;
    cargaLineas(*n);
    DetalleOn(true);
    aplicaEstadoLectura();
    // Its own layout, or the defaults: nothing the tab held for another
    // sheet (a width typed and never saved) reaches this one's.
    if (recarga)
        return;
    CargandoConfiguracion = true;
    diseno = DisenoAlAbrir(DisenoInicial(AnchosPorDefecto(base_)),
                           LeeDisenoInterfaz(app::Cfg(QStringLiteral("PLNV") + QString::number(*n) + QStringLiteral("EI"))));
    CargandoConfiguracion = false;
}

void Planilla::aplicaEstadoLectura() {
    if (PlanillaFinalizada) {
        const QString detalle = AjusteStock.isEmpty() ? QStringLiteral("Consolidado:") + QString::number(Consolidado)
                                                      : QStringLiteral("AJP ") + AjusteStock;
        ui::msgBox(QString::fromUtf8("LA PLANILLA SELECCIONADA YA FUE CERRADA O CONSOLIDAD.\r\n") + detalle
                       + QString::fromUtf8("\r\nNO PODRÁ MODIFICAR SU CONTENIDO."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al Usuario"));
        controles.numeroHabilitado = controles.fechaHabilitada = controles.depositoHabilitado = false;
        HabilitaFiltros(false);
        controles.cerrarHabilitado = controles.importarHabilitado = controles.borrarHabilitado = false;
    } else if (Consolidado != -1) {
        controles.numeroHabilitado = controles.depositoHabilitado = false;
        controles.fechaHabilitada = Consolidado == 0;
        controles.cerrarHabilitado = controles.importarHabilitado = controles.borrarHabilitado = true;
    } else {
        // The consolidation sheet before it is closed.
        controles.porConsolidado = true;
        controles.numeroHabilitado = controles.fechaHabilitada = controles.depositoHabilitado = false;
        controles.obsHabilitado = false;
        controles.cerrarHabilitado = true;
        controles.importarHabilitado = controles.filtrarHabilitado = false;
    }
}

void Planilla::cargaLineas(qint64 n) {
    ado::Recordset rs;
    QString prueba = sqlHayLineas(n);
    base_.AbrirRecordset(prueba, rs, nullptr, 0, 1);
    const bool hay = rs.State() == ado::adStateOpen && !rs.Eof();
    base_.CierraRecordset(rs);
    if (!hay) {
        InicializaGrids();
        return;
    }
    const QString sql = sqlGrillaPlanilla(n);
    if (cargaGrilla)
        cargaGrilla(sql, 2000);
    else
        cargaTodasLasFilas(sql);
}

void Planilla::cargaTodasLasFilas(const QString& sql) {
    ado::Recordset rs;
    QString texto = sql;
    base_.AbrirRecordset(texto, rs, nullptr, 0, 1);
    if (rs.State() != ado::adStateOpen)
        return;
    const int campos = int(rs.Fields().Count());
    grilla_.Clear();
    grilla_.setCols(campos + 1);
    grilla_.setRows(1);
    for (int c = 0; c < campos; ++c)
        grilla_.setTextMatrix(0, c + 1, rs.Fields(c).Name());
    while (!rs.Eof()) {
        const int r = grilla_.Rows();
        grilla_.setRows(r + 1);
        for (int c = 0; c < campos; ++c) {
            const vb::Value v = rs.Fields(c).Value();
            grilla_.setTextMatrix(r, c + 1, v.isNull() ? QString() : vb::CStr(v));
        }
        rs.MoveNext();
    }
    base_.CierraRecordset(rs);
    muestraPaginaGrilla(grilla_);
    if (grilla_.Rows() > 1)
        grilla_.setRow(1);
}

void Planilla::CampoValida(CampoTexto& texto) {
    ErrorValidacion = false;
    articuloRepetido_.clear();
    // A header field accepted, or a cell, would be written in the middle of
    // the work under way.
    if (rechazaDuranteTrabajo()) {
        ErrorValidacion = true;
        return;
    }
    const QString campo = texto.DataField.trimmed();
    QString mensaje;
    if (mismoCampo(campo, "IdInventario"))
        validaNumero(texto, mensaje);
    else if (mismoCampo(campo, "Fecha"))
        validaFecha(texto, mensaje);
    else if (mismoCampo(campo, "IdDeposito"))
        validaDeposito(texto, mensaje);
    else if (mismoCampo(campo, "IdArticulo"))
        validaArticulo(texto);
    else if (mismoCampo(campo, "Conteo1") || mismoCampo(campo, "Conteo2"))
        validaConteo(texto);
    if (ErrorValidacion && !mensaje.isEmpty())
        ui::msgBox(mensaje, ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloValidacion));
}

bool Planilla::Datosvalidos(std::vector<CampoTexto*> campos) {
    ErrorValidacion = false;
    for (CampoTexto* c : campos) {
        CampoValida(*c);
        if (ErrorValidacion)
            break;
    }
    return !ErrorValidacion;
}

CampoTexto* Planilla::AceptaCabecera(CampoTexto& fecha, CampoTexto& deposito) {
    if (PlanillaFinalizada)
        return nullptr;
    // The depot first: the stock a new date brings is the accepted depot's.
    const std::pair<CampoTexto*, bool> campos[] = {{&deposito, controles.depositoHabilitado},
                                                   {&fecha, controles.fechaHabilitada}};
    for (const auto& [campo, abierto] : campos) {
        if (!abierto)
            continue;
        CampoValida(*campo);
        if (ErrorValidacion)
            return campo;
    }
    return nullptr;
}

void Planilla::validaNumero(CampoTexto& t, QString& mensaje) {
    const QString texto = t.Text.trimmed();
    if (texto.isEmpty()) {
        mensaje = QString::fromUtf8("Debe informar el Número de Planilla");
        ErrorValidacion = true;
        return;
    }
    const auto n = numeroPlanilla(texto);
    if (!n) {
        mensaje = QString::fromUtf8(kMensajeNumeroInvalido);
        ErrorValidacion = true;
        return;
    }
    if (*n > kMayorNumeroPlanilla) {
        mensaje = QString::fromUtf8(kMensajeNumeroGrande);
        ErrorValidacion = true;
        return;
    }
    // The sheet the window shows or prepares (a new number accepted, its
    // depot not yet), if any: an open that is refused leaves the window on
    // it, its number and its mode (the lock test then proposes no number
    // either), so that no other number is taken as that sheet.
    struct Mostrada {
        QString numero;
        bool alta, baja, modificacion, tomado;
    };
    const std::optional<Mostrada> antes =
        preparaPlanilla() ? std::optional<Mostrada>(Mostrada{IdInventario, ModoAlta, ModoBaja, ModoModificacion, BloqueoTomado})
                          : std::nullopt;
    const auto quedaEnLaMostrada = [&] {
        if (!antes)
            return;
        IdInventario = antes->numero;
        ModoAlta = antes->alta;
        ModoBaja = antes->baja;
        ModoModificacion = antes->modificacion;
        BloqueoTomado = antes->tomado;
        NumeroAceptado = true;
    };
    IdInventario = t.Text;
    BloqueoTomado = false;
    if (EstaBloqueado()) {
        quedaEnLaMostrada();
        t.Text = IdInventario;
        ErrorValidacion = true;
        return;
    }
    const bool existe = base_.ExisteEnTabla(QStringLiteral("PL_CONTARIOSCAB"), texto, QStringLiteral("IdInventario"), &rs_, 8,
                                            QStringLiteral("IDINVENTARIO = ") + QString::number(*n), true);
    ModoBaja = false;
    if (!existe) {
        ModoAlta = true;
        ModoModificacion = false;
        NumeroAceptado = true;
        Fecha = textoFecha(app::FechaServidor().date());
        FechaAnterior.clear();   // no date of this sheet accepted yet
        if (muestraPlanilla() && antes && numeroPlanilla(antes->numero) != n) {
            // A new sheet in place of the one shown: none of its lines, its
            // state or its layout belongs to this one.
            InicializaGrids();
            PlanillaFinalizada = false;
            Consolidado = 0;
            AjusteStock.clear();
            TitularAjeno.clear();
            CabeceraGrabada = false;
            diseno = DisenoInicial(AnchosPorDefecto(base_));
            DetalleOn(true);
        }
        return;
    }
    ModoAlta = false;
    ModoModificacion = true;
    AsignarDatos();
    if (ErrorValidacion)
        quedaEnLaMostrada();
    else
        NumeroAceptado = true;
    t.Text = IdInventario;
}

void Planilla::validaFecha(CampoTexto& t, QString& mensaje) {
    const QString texto = t.Text.trimmed();
    if (texto.isEmpty()) {
        mensaje = QStringLiteral("Debe Ingresar una Fecha!!!");
        ErrorValidacion = true;
        return;
    }
    const auto fecha = db::readDateText(texto);
    if (!fecha || fecha->date() == vb::Date::zeroDate()) {
        mensaje = QString::fromUtf8("Debe Ingresar un Formato de Fecha Válido!!!");
        ErrorValidacion = true;
        return;
    }
    // A date counts as accepted once the lines hold its stock: after a
    // recalculation that failed, the next try recalculates again instead of
    // storing the date over the old date's stock. Until then the sheet
    // keeps the date it has: a new line's stock, or a header stored
    // meanwhile, takes no date that is not the sheet's.
    if (texto.compare(FechaAnterior, Qt::CaseInsensitive) == 0 || !numeroPlanilla(IdInventario)) {
        Fecha = t.Text;
        return;
    }
    const QString guardada = Fecha;
    Fecha = t.Text;
    bool ajena = false;
    if (RecalculaStock(&ajena)) {
        FechaAnterior = texto;
        return;
    }
    // Not stored: the sheet keeps the date it has. Refused for something
    // beside it (the sheet held, taken, closed or merged elsewhere, the
    // command time, the link lost), the box shows the stored date again, so
    // that no later command stores the refused one without a word; the
    // clerk types it again once the sheet is free. A date the database
    // itself refused stays in the box, and the next command that accepts it
    // recalculates again; so does a new sheet's first date.
    Fecha = guardada;
    if ((ajena || PlanillaFinalizada) && !FechaAnterior.isEmpty())
        t.Text = FechaAnterior;
}

void Planilla::validaDeposito(CampoTexto& t, QString& mensaje) {
    const QString texto = t.Text.trimmed();
    if (texto.isEmpty()) {
        mensaje = QString::fromUtf8("Debe ingresar un depósito!!!");
        ErrorValidacion = true;
        return;
    }
    const QString codigo = vexalon2::gUtiles().CompletaCodigo(texto, 4);
    if (!base_.ExisteEnTabla(QStringLiteral("V_TA_DEPOSITO"), codigo, QStringLiteral("IDDEPOSITO"), nullptr, 8, QString(),
                             true)) {
        controles.lblDep = QStringLiteral("...");
        mensaje = QString::fromUtf8("El depósito ingresado no existe!!!");
        ErrorValidacion = true;
        return;
    }
    IdDeposito = t.Text;
    controles.lblDep = base_.DatosTabla(QStringLiteral("V_TA_DEPOSITO"), codigo, QStringLiteral("DESCRIPCION"),
                                        QStringLiteral("IDDEPOSITO"), 8, QString(), true, false)
                           .text();
    DetalleOn(true);
    HabilitaFiltros(true);
}

void Planilla::validaArticulo(CampoTexto& t) {
    QString codigo = t.Text.trimmed();
    if (codigo.isEmpty())
        return;
    ado::Recordset rs;
    bool directo = false;
    QString descripcion, udBase, lote;
    double cantidad = 0;
    vb::Currency importe;
    qint16 modo = 0;
    if (!lookup::ExisteArticulo(codigo, rs, true, directo, descripcion, QString(), udBase, QString(), cantidad, importe,
                                lote, QString(), modo)) {
        ui::msgBox(QStringLiteral("El código ingresado no existe."), ui::Buttons::OK, ui::Icon::Information,
                   QStringLiteral("Aviso al Usuario"));
        t.Text.clear();
        return;
    }
    const int r = grilla_.Row();
    const QString articuloAntes = grilla_.TextMatrix(r, col::Articulo);
    codigo = valorTexto(rs, "IdArticulo").trimmed();
    t.Text = codigo;
    grilla_.setTextMatrix(r, col::Articulo, codigo);
    if (grilla_.Cols() == col::Cantidad - 1)
        grilla_.setCols(col::Cantidad);
    const auto n = numero(false);
    const QString articulo25 = vexalon2::gUtiles().CompletaCodigo(codigo, 25);
    if (n && base_.ExisteEnTabla(QStringLiteral("PL_CONTARIOS"), articulo25, QStringLiteral("IDARTICULO"), nullptr, 8,
                                 QStringLiteral(" IDARTICULO = ") + db::quoteText(articulo25)
                                     + QStringLiteral(" AND IDINVENTARIO=") + QString::number(*n),
                                 true)) {
        // Told, not passed over: the clerk's next keys are the count meant
        // for that article, which the cell would otherwise take as a code.
        ui::msgBox(QString::fromUtf8(kMensajeArticuloRepetido).arg(codigo), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Aviso al Usuario"));
        t.Text.clear();
        ErrorValidacion = true;
        articuloRepetido_ = codigo;
        return;
    }
    const QString tipo = base_.DatosTabla(QStringLiteral("V_TA_TIPOARTICULO"), valorTexto(rs, "idTipo"),
                                          QStringLiteral("DESCRIPCION"), QStringLiteral("IDTIPO"), 8, QString(), true, false)
                             .text();
    const QString unidad = valorTexto(rs, "IdUnidad");
    double stock = 0;
    try {
        stock = StockDeLinea(codigo, unidad);
    } catch (const StockNoLeido& e) {
        // No line without its stock: the row is left as it was, and the
        // code stays in the box, to be accepted again.
        grilla_.setTextMatrix(r, col::Articulo, articuloAntes);
        ui::msgBox(e.description() + QString::fromUtf8("\r\nNo se agregó el renglón; no se grabó ningún cambio."),
                   ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloValidacion));
        ErrorValidacion = true;
        return;
    }
    grilla_.setTextMatrix(r, col::Descripcion, valorTexto(rs, "Descripcion") + QStringLiteral(" ")
                                                   + valorTexto(rs, "Presentacion") + QStringLiteral(" ") + tipo);
    grilla_.setTextMatrix(r, col::Unidad, unidad);
    grilla_.setTextMatrix(r, col::Stock, vb::CStr(vb::Value(vb::Currency::fromDouble(stock))));
    if (cantidad > 0) {
        grilla_.setTextMatrix(r, col::Conteo1, vb::CStr(vb::Value(cantidad)).trimmed());
        CalculaDiferencia();
    } else {
        grilla_.setTextMatrix(r, col::Conteo1, QStringLiteral("0"));
        grilla_.setTextMatrix(r, col::Diferencia, textoDiferencia(-stock));
    }
    grilla_.setTextMatrix(r, col::Conteo2, QStringLiteral("0"));
    grilla_.setTextMatrix(r, col::Id, QString());
    grilla_.setTextMatrix(r, col::Barra, valorTexto(rs, "codigobarra").trimmed());
    grilla_.setTextMatrix(r, col::Familia, valorTexto(rs, "IdFamilia"));
    grilla_.setTextMatrix(r, col::Costo, rs.Fields(QStringLiteral("Costo")).Value().isNull()
                                             ? QString()
                                             : vb::CStr(rs.Fields(QStringLiteral("Costo")).Value()));
}

void Planilla::validaConteo(CampoTexto& t) {
    const QString texto = t.Text.trimmed();
    // A count the grid's cell cannot hold, or that is not a number, is
    // refused: storing it as 0 would leave a difference that lies.
    if (texto.size() > kLargoMaximoConteo) {
        ErrorValidacion = true;
        ui::msgBox(QString::fromUtf8(kMensajeConteoLargo), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloValidacion));
        return;
    }
    if (!texto.isEmpty() && !esNumeroTecleado(texto)) {
        ErrorValidacion = true;
        ui::msgBox(QString::fromUtf8(kMensajeConteoNoNumero), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloValidacion));
        return;
    }
    // A line keeps four decimals: a count with more would be stored as
    // another number than the one the grid shows.
    if (decimalesTecleados(texto) > kDecimalesPlanilla) {
        ErrorValidacion = true;
        ui::msgBox(QString::fromUtf8(kMensajeConteoDecimales), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloValidacion));
        return;
    }
    const int c = mismoCampo(t.DataField.trimmed(), "Conteo1") ? col::Conteo1 : col::Conteo2;
    grilla_.setTextMatrix(grilla_.Row(), c, texto);
    CalculaDiferencia();
}

void Planilla::CalculaDiferencia() {
    const int r = grilla_.Row();
    const auto numeroDe = [&](int c) { return vexalon2::gUtiles().TextoANumero(grilla_.TextMatrix(r, c)); };
    // The rule the store computes the line's difference by, on the numbers
    // the line stores (the cells read to the sheet's decimals).
    const double diferencia =
        diferenciaLinea(numeroDe(col::Conteo1).toDouble(), numeroDe(col::Conteo2).toDouble(), numeroDe(col::Stock).toDouble());
    grilla_.setTextMatrix(r, col::Diferencia, textoDiferencia(vb::Value(diferencia)));
}

void Planilla::CmdConsultar() {
    CampoTexto* t = TxtEditGrilla;
    if (!t || t->Tag.trimmed().isEmpty())
        return;
    const QString tag = t->Tag.trimmed();
    const bool esEdit = t->Name.trimmed().compare(QLatin1String("TxtEdit1"), Qt::CaseInsensitive) == 0;
    lookup::Lib_ClsCons3& motor = lookup::gConsultas();
    const auto busca = [&](const QString& origen, const char* devuelto) {
        motor.CampoDevuelto = QString::fromLatin1(devuelto);
        QString clave, campoBusqueda, where, opcional, defaults;
        bool arbol = false;
        motor.ConsultaSearch(origen, nullptr, clave, campoBusqueda, where, opcional, arbol, defaults);
        t->Text = motor.ValorDevuelto.text().trimmed();
    };
    if (mismoCampo(tag, "Fecha")) {
        // The picker opens on the sheet's date (the box's, or the one the
        // sheet has when the box holds none): accepted without choosing
        // another day, it leaves the sheet's date as it was. Closed without
        // choosing, it changes nothing.
        QString inicio = t->Text.trimmed();
        if (!db::readDateText(inicio))
            inicio = Fecha.trimmed();
        if (db::readDateText(inicio))
            FechaElegida = inicio;
        if (!vexalon2::gUtiles().PideFecha(FechaElegida))
            return;
        const auto fecha = db::readDateText(FechaElegida);
        t->Text = fecha ? textoFecha(fecha->date()) : FechaElegida;
    } else if (mismoCampo(tag, "V_MA_ARTICULOS")) {
        if (esEdit && !grilla_.TextMatrix(grilla_.Row(), col::Descripcion).isEmpty())
            return;
        motor.CampoDevuelto = QStringLiteral("IdArticulo");
        QString tabla = QStringLiteral("v_ma_articulos"), texto = t->Text, d1, d2, d3, d4;
        lookup::SubConsultaLike(tabla, texto, d1, 0, 0, QString(), d2, d3, d4, motor);
        t->Text = motor.ValorDevuelto.text().trimmed();
    } else if (mismoCampo(tag, "V_TA_RUBROS")) {
        busca(QStringLiteral("V_TA_RUBROS"), "IdRUBRO");
    } else if (mismoCampo(tag, "V_TA_FAMILIAS")) {
        busca(QStringLiteral("V_TA_FAMILIAS"), "IDFAMILIA");
    } else if (mismoCampo(tag, "V_TA_DEPOSITO")) {
        busca(QStringLiteral("V_TA_DEPOSITO"), "IDDEPOSITO");
    } else if (mismoCampo(tag, "PL_CONTARIOS")) {
        busca(QStringLiteral("Select idinventario,Fecha,idDeposito,OBSERVACIONES from PL_CONTARIOSCAB order by fecha desc"),
              "IdInventario");
    } else if (mismoCampo(tag, "V_TA_TIPOARTICULO")) {
        busca(QStringLiteral("V_TA_TIPOARTICULO"), "IDTIPO");
    } else {
        return;
    }
    if (esEdit) {
        TxtEdit.Visible = true;
        txtEditKeyDown(13);
        return;
    }
    CampoValida(*t);
    if (!ErrorValidacion && pasaFoco)
        pasaFoco(t->Index, 13);
}

} // namespace counts
