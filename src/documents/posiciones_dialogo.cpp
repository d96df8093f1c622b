/*
 * Lets the user split the quantity of a document line over the positions, and optionally lots,
 * where a depot holds the article. CargaDatos fills the grid from the balance queries, adds one
 * row for stock without position, and then restores the earlier choice or proposes a distribution.
 * Edits pass through the editor's rules to CampoValida, and CmdAceptar_Click turns the rows into
 * parallel lists of positions and lots. The grid holds the working state, with filaSinPosicion_
 * marking the row that has no position code. Balances are converted to the line's unit on loading,
 * so all later comparisons and sums are in that unit.
 */
#include "documents/posiciones_dialogo.h"
#include "documents/posting_comun.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "numbering/stock.h"
#include "platform/ado/recordset.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <algorithm>

namespace documents {

namespace {

// The layout is the same with and without lots: the lot column is always there and InicializaGrid
// gives it zero width when unused, so these indexes hold in both cases.
constexpr int kPosPosicion = 0, kPosLote = 1, kPosUnidad = 2, kPosDisponible = 3, kPosCantidad = 4;

QString depositoPosiciones(const QString& d) { return posting::codigoStock(d, 4); }

// Shared by both balance queries so that they select and order the same rows. The join on
// idposicion drops balances whose position is null, which is why sqlSaldoSinPosicion exists. The
// order by fixes the order of the grid rows, because cargaSaldos appends them as they are read.
QString condicionSaldos(const QString& articulo, const QString& deposito) {
    return QStringLiteral("FROM AC_SALDOSLAYOUT, ma_posiciones WHERE  "
                          "ac_saldoslayout.iddeposito=ma_posiciones.iddeposito and "
                          "ac_saldoslayout.idposicion=ma_posiciones.idposicion and  ac_saldoslayout.IDDEPOSITO=")
           + posting::textoSql(depositoPosiciones(deposito)) + QStringLiteral(" and ac_saldoslayout.idarticulo=")
           + posting::textoSql(posting::codigoStock(articulo, 25))
           + QStringLiteral(" and ac_saldoslayout.saldo > 0 order by "
                            "ac_saldoslayout.nrolote,ma_posiciones.ordeningreso,ac_saldoslayout.idposicion  ");
}

bool igualesPosicion(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A step of the load that fails is left at that point without a message.
void pasoCargaPosiciones(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const core::VbError&) {
    }
}

} // namespace

QString sqlSaldosPosicionLote(const QString& articulo, const QString& deposito) {
    return QStringLiteral("SELECT AC_SALDOSLAYOUT.idposicion,AC_SALDOSLAYOUT.nrolote,AC_SALDOSLAYOUT.idunidadbase, "
                          "isnull(AC_SALDOSLAYOUT.saldo,0) as disponible ")
           + condicionSaldos(articulo, deposito);
}

// Leaves out the lot but groups nothing: a position with several balance rows comes back as
// several rows.
QString sqlSaldosPosicion(const QString& articulo, const QString& deposito) {
    return QStringLiteral("SELECT AC_SALDOSLAYOUT.idposicion,AC_SALDOSLAYOUT.idunidadbase, "
                          "isnull(AC_SALDOSLAYOUT.saldo,0) as disponible ")
           + condicionSaldos(articulo, deposito);
}

// Unlike the position queries this one has no saldo > 0 condition, so a negative balance lowers
// the total that agregaSinPosicion builds.
QString sqlSaldoSinPosicion(const QString& articulo, const QString& deposito) {
    // The unit of each balance comes along, so that it can be expressed in
    // the line's unit like the position balances.
    return QStringLiteral("SELECT (ISNULL(SALDO,0)) AS SALDO, IDUNIDADBASE FROM AC_SALDOSLAYOUT WHERE IDDEPOSITO=")
           + posting::textoSql(depositoPosiciones(deposito)) + QStringLiteral(" AND IDARTICULO=")
           + posting::textoSql(posting::codigoStock(articulo, 25)) + QStringLiteral(" and idposicion is null");
}

// Splits the list that the acceptance writes into two lists with matching indexes. "|P1*5|*3|"
// gives the positions "P1" and "" with the quantities "5" and "3"; the empty position stands for
// stock without position. It throws on an open last item or a missing asterisk, and the output
// lists may then be partly filled.
void separaPosiciones(const QString& lista, QStringList& posiciones, QStringList& cantidades) {
    posiciones.clear();
    cantidades.clear();
    QString resto = lista.trimmed();
    if (resto.startsWith(QLatin1Char('|')))
        resto.remove(0, 1);
    // The empty text and a lone "|", which the acceptance writes when nothing was taken, both end
    // here with empty lists.
    if (!resto.contains(QLatin1Char('|')))
        return;
    while (!resto.trimmed().isEmpty()) {
        const qsizetype p = resto.indexOf(QLatin1Char('|'));
        if (p < 0)
            throw core::VbError(5, QStringLiteral("La lista de posiciones no cierra su último elemento con \"|\""));
        const QString item = resto.left(p).trimmed();
        resto = resto.mid(p + 1);
        const qsizetype estrella = item.indexOf(QLatin1Char('*'));
        if (estrella < 0)
            throw core::VbError(5, QStringLiteral("La posición \"%1\" no indica su cantidad (posición*cantidad)")
                                       .arg(item));
        posiciones << item.left(estrella);
        cantidades << item.mid(estrella + 1);
    }
}

LoteYPosicion::LoteYPosicion() : editor_(grilla_, reglasEditor()) {
    anchoLetras = [](int letras) { return letras * 100; };
}

// The rules capture this and run later, from the editor. CampoValida receives the value by
// reference, so it can rewrite it as well as refuse it.
EditorCeldas::Reglas LoteYPosicion::reglasEditor() {
    EditorCeldas::Reglas r;
    r.editable = [](int col) { return col == kPosCantidad; };
    r.propiedades = [](EditorCeldas& e, int) { e.setDataField(QStringLiteral("Cantidad")); };
    r.valida = [this](QString& v, int fila, int) { return CampoValida(v, fila); };
    r.enter = [this] { enter(); };
    // Down stays in the quantity column, the only one the user types in.
    r.columnaAlBajar = [] { return kPosCantidad; };
    return r;
}

void LoteYPosicion::CargaDatos() {
    aceptado_ = false;
    // Comes first because the caption, the columns, the choice of query and the matching of lots
    // all read this flag.
    pasoCargaPosiciones([&] { EsPosicionYLote = EsPosicion && EsLote; });
    pasoCargaPosiciones([&] {
        const QString dep = QStringLiteral(" (Deposito: ") + Deposito + QLatin1Char(')');
        if (EsPosicionYLote)
            caption_ = QStringLiteral("Posiciones y Lotes") + dep;
        else if (EsPosicion)
            caption_ = QStringLiteral("Posiciones") + dep;
        else if (EsLote)
            caption_ = QStringLiteral("Números de Lote") + dep;
    });
    pasoCargaPosiciones([&] { lblArticulo = tipoTitulo(ArticuloDescripcion); });
    // Both calls share one step on purpose of order: if the grid cannot be laid out, no rows are
    // loaded into it.
    pasoCargaPosiciones([&] {
        InicializaGrid();
        VerificaAnteriores();
    });
    // The cursor starts on the last row, which is the one without position when there is one. A
    // grid with only its header is left alone.
    pasoCargaPosiciones([&] {
        if (grilla_.Rows() > 1) {
            grilla_.setRow(grilla_.Rows() - 1);
            grilla_.setCol(kPosCantidad);
        }
    });
    // Runs after the rows are filled because the widths depend on the texts in the cells.
    pasoCargaPosiciones([&] { AjustaAnchoColumnas(); });
}

void LoteYPosicion::InicializaGrid() {
    // An open edit belongs to the rows about to be cleared, so it is dropped before the grid
    // changes.
    editor_.descarta();
    // The index refers to the previous load; if it were kept, an ordinary row could be taken for
    // the one without position.
    filaSinPosicion_ = -1;
    grilla_.Clear();
    grilla_.setCols(5);
    grilla_.setFixedCols(0);
    grilla_.setRows(1);
    grilla_.setFixedRows(1);
    if (!EsPosicion)
        return;
    grilla_.setTextMatrix(0, kPosPosicion, QStringLiteral("POSICION"));
    if (EsPosicionYLote)
        grilla_.setTextMatrix(0, kPosLote, QStringLiteral("LOTE"));
    grilla_.setTextMatrix(0, kPosUnidad, QStringLiteral("UNIDAD"));
    grilla_.setTextMatrix(0, kPosDisponible, QStringLiteral("DISPONIBLE"));
    grilla_.setTextMatrix(0, kPosCantidad, QStringLiteral("CANT."));
    grilla_.setColAlignment(kPosPosicion, ctl::flexAlignCenterTop);
    grilla_.setColAlignment(kPosLote, ctl::flexAlignCenterTop);
    if (!EsPosicionYLote)
        grilla_.setColWidth(kPosLote, 0);
}

void LoteYPosicion::VerificaAnteriores() {
    // Lots without positions have no balance to pick from here.
    if (!EsPosicion)
        return;
    // The position rows go in before the row without position, and both before the quantities,
    // since restoring and proposing work on the rows already present.
    cargaSaldos(EsPosicionYLote);
    agregaSinPosicion();
    // An earlier choice comes back as it was; otherwise a proposal.
    if (EsConsultaDePosicionLote)
        restauraAnteriores();
    else
        ProponerAutomaticamente();
}

void LoteYPosicion::cargaSaldos(bool conLote) {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(conLote ? sqlSaldosPosicionLote(Articulo, Deposito) : sqlSaldosPosicion(Articulo, Deposito),
                        rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
    // Throwing, rather than returning, also stops the caller before it adds the row without
    // position or proposes from an incomplete grid. CargaDatos absorbs the error at the end of
    // that step.
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(core::err::E_FAIL, QString());   // the database object has told the user
    while (!rs.Eof()) {
        const int f = grilla_.Rows();
        grilla_.setRows(f + 1);
        grilla_.setTextMatrix(f, kPosPosicion, posting::campoTexto(rs, QStringLiteral("IdPosicion")).trimmed());
        if (conLote)
            grilla_.setTextMatrix(f, kPosLote, posting::campoTexto(rs, QStringLiteral("NroLote")).trimmed());
        // The row shows the line's unit, not the unit of the stored balance; the available amount
        // is converted to match it just below.
        grilla_.setTextMatrix(f, kPosUnidad, IUNIDAD);
        QString unidad = posting::codigoStock(posting::campoTexto(rs, QStringLiteral("IdUnidadBase")), 4);
        const double saldo = numeroCelda(posting::campoTexto(rs, QStringLiteral("Disponible")));
        grilla_.setTextMatrix(f, kPosDisponible,
                              textoNumero(numbering::RevierteCantidadxEquiv(Articulo, unidad, saldo, IUNIDAD)));
        // The starting value differs between the modes, but the acceptance skips both "0" and an
        // empty cell.
        grilla_.setTextMatrix(f, kPosCantidad, conLote ? QStringLiteral("0") : QString());
        rs.MoveNext();
    }
    posting::cierraConsulta(base, rs);
}

void LoteYPosicion::agregaSinPosicion() {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(sqlSaldoSinPosicion(Articulo, Deposito), rs, nullptr, ado::adOpenForwardOnly,
                        ado::adLockReadOnly);
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(core::err::E_FAIL, QString());
    bool hay = false;
    double total = 0;
    // The depot may hold stock without position in several lots or units:
    // each balance is expressed in the line's unit before it is summed.
    while (!rs.Eof()) {
        hay = true;
        QString unidad = posting::codigoStock(posting::campoTexto(rs, QStringLiteral("IdUnidadBase")), 4);
        const double saldo = numeroCelda(posting::campoTexto(rs, QStringLiteral("SALDO")));
        total += numbering::RevierteCantidadxEquiv(Articulo, unidad, saldo, IUNIDAD);
        rs.MoveNext();
    }
    posting::cierraConsulta(base, rs);
    // Without any balance row the grid gets no extra row and filaSinPosicion_ stays -1. Balances
    // that add up to zero still get their row.
    if (!hay)
        return;
    const int f = grilla_.Rows();
    grilla_.setRows(f + 1);
    // This text is only a label. The row is recognised by its index, and the acceptance writes an
    // empty position for it.
    grilla_.setTextMatrix(f, kPosPosicion, QStringLiteral("DEPOSITO ") + Deposito);
    grilla_.setTextMatrix(f, kPosUnidad, IUNIDAD);
    grilla_.setTextMatrix(f, kPosDisponible, textoNumero(total));
    grilla_.setTextMatrix(f, kPosCantidad, QStringLiteral("0"));
    filaSinPosicion_ = f;
}

// Puts the earlier quantities back on the rows that match by position and, when lots are used, by
// lot. The lists are parallel: item i of each describes the same choice.
void LoteYPosicion::restauraAnteriores() {
    QStringList posiciones, cantidades, lotes;
    const core::StepsOutcome fin = core::runSteps(
        {[&] { separaPosiciones(PosicionesAnteriores, posiciones, cantidades); },
         [&] {
             if (!listas_)
                 listas_ = std::make_unique<ClsCmnCptes>();
             listas_->DescomponeSerieLote(LotesAnteriores, lotes);
         }},
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto,
                                                       QStringLiteral("Cuenta_Series_Y_Lotes%"));
        });
    // If either list cannot be read nothing is restored, and the quantities keep the values given
    // on loading.
    if (fin != core::StepsOutcome::Completed)
        return;
    for (qsizetype i = 0; i < posiciones.size() && i < cantidades.size(); ++i) {
        const QString posicion = posiciones.at(i).trimmed();
        const QString lote = i < lotes.size() ? lotes.at(i) : QString();
        int destino = -1;
        if (posicion.isEmpty()) {
            // May be -1 when the depot no longer has a balance without position; the item is then
            // dropped below.
            destino = filaSinPosicion_;
        } else {
            for (int f = 1; f < grilla_.Rows() && destino < 0; ++f) {
                // The row without position is passed over so that its label is never compared with
                // a position code.
                if (f == filaSinPosicion_ || !igualesPosicion(grilla_.TextMatrix(f, kPosPosicion), posicion))
                    continue;
                if (!EsPosicionYLote || igualesPosicion(grilla_.TextMatrix(f, kPosLote), lote))
                    destino = f;
            }
        }
        // Row 0 is the header and -1 means no match, so an earlier choice whose position is no
        // longer listed is left out.
        if (destino > 0)
            grilla_.setTextMatrix(destino, kPosCantidad, cantidades.at(i).trimmed());
    }
}

void LoteYPosicion::ProponerAutomaticamente() {
    if (grilla_.Rows() > 1)
        repartoAutomatico(grilla_, kPosDisponible, kPosCantidad, Cantidad1);
}

void LoteYPosicion::AjustaAnchoColumnas() { anchosSegunTexto(grilla_, anchoLetras); }

// Accepts a quantity from zero up to the amount available in its row: with 10 available, 10 passes
// and 12 is refused. Unlike the lot entry, it makes no separate check for whole numbers. An
// accepted value is replaced by its formatted text.
bool LoteYPosicion::CampoValida(QString& valor, int fila) {
    errorValidacion_ = false;
    QString rechazo;
    const bool paso = core::runStep(
        [&] {
            // The cell's text is what the positions list carries: it must be
            // the number checked here.
            if (!esTextoCantidad(valor)) {
                rechazo = avisoCantidadNoNumerica();
                return;
            }
            const double d = numeroCelda(valor);
            if (d < 0)
                rechazo = QStringLiteral("La Cantidad no puede ser Menor a Cero");
            else if (d > numeroCelda(grilla_.TextMatrix(fila, kPosDisponible)))
                rechazo = QStringLiteral("No hay disponible para esa posicion");
            else
                valor = formaCantidad(valor);
        },
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("CampoValida"));
        });
    if (paso && rechazo.isEmpty())
        return true;
    errorValidacion_ = true;
    // When the check itself failed there is no refusal text, and the error has already gone to
    // TratamientoErrores; the value is refused all the same.
    if (!rechazo.isEmpty())
        ui::msgBox(rechazo, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
    return false;
}

// Moves down one row; on the last row it hands over to focoAceptar, if one was set.
void LoteYPosicion::enter() {
    if (grilla_.Row() < grilla_.Rows() - 1)
        grilla_.setRow(grilla_.Row() + 1);
    else if (focoAceptar)
        focoAceptar();
    if (EsPosicionYLote)
        grilla_.setCol(kPosCantidad);
}

void LoteYPosicion::Toolbar1_ButtonClick(int boton) {
    // An open value must be confirmed first, because the buttons read and overwrite the cells; a
    // refused value cancels the action.
    if (grilla_.Rows() < 2 || !editor_.confirma())
        return;
    if (boton == 3) {
        // Earlier quantities are reset so that the new proposal starts from zero in every row.
        for (int f = 1; f < grilla_.Rows(); ++f)
            grilla_.setTextMatrix(f, kPosCantidad, QStringLiteral("0"));
        ProponerAutomaticamente();
        grilla_.setRow(grilla_.Rows() - 1);
        grilla_.setCol(kPosCantidad);
        return;
    }
    if (grilla_.Col() != kPosCantidad || grilla_.Row() < 1)
        return;
    if (boton == 1)
        editor_.copiaHaciaAbajo();
    else if (boton == 2)
        editor_.blanqueaHaciaAbajo(QStringLiteral("0"));
}

double LoteYPosicion::SumaFilas(qint32 MenosCual) const { return sumaColumna(grilla_, kPosCantidad, MenosCual); }

bool LoteYPosicion::ValidaCantidadCantidadPedida() const { return SumaFilas(-1) == Cantidad1; }

// Takes the open edit, checks the quantities, settles the requested total and only then builds the
// lists. With 5 taken from P1, lot L1, and 3 without position, Posiciones becomes "|P1*5|*3|" and
// Lotes "|L1||".
bool LoteYPosicion::CmdAceptar_Click() {
    if (!editor_.confirma())
        return false;
    if (!cantidadesNumericas(grilla_, kPosCantidad))
        return false;
    bool listo = false;
    core::runSteps(
        {[&] {
            // Works on a copy, so a refusal or an error before the assignments below leaves
            // Cantidad1 and the lists unchanged.
            double pedida = Cantidad1;
            if (!ajustaCantidadPedida(pedida, SumaFilas(-1), MostrarForm,
                                      QStringLiteral("La suma de cantidades informadas es Menor a la cantidad "
                                                     "solicitada ")))
                return;
            QString posiciones = QStringLiteral("|"), lotes = QStringLiteral("|");
            for (int f = 1; f < grilla_.Rows(); ++f) {
                const QString cantidad = grilla_.TextMatrix(f, kPosCantidad).trimmed();
                if (cantidad.isEmpty() || cantidad == QLatin1String("0"))
                    continue;
                const bool sinPosicion = f == filaSinPosicion_;
                posiciones += (sinPosicion ? QString() : grilla_.TextMatrix(f, kPosPosicion).trimmed())
                              + QLatin1Char('*') + cantidad + QLatin1Char('|');
                // An entry is added for each position written, even an empty one, because
                // restauraAnteriores pairs lots with positions by index.
                lotes += (sinPosicion ? QString() : grilla_.TextMatrix(f, kPosLote).trimmed()) + QLatin1Char('|');
            }
            Cantidad1 = pedida;
            if (EsPosicion)
                Posiciones = posiciones;
            if (EsPosicionYLote)
                Lotes = lotes;
            listo = true;
        }},
        [](const core::VbError& e) {
            return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, QString());
        });
    // Once an acceptance has passed, a later refusal does not clear the flag; CargaDatos does.
    aceptado_ = aceptado_ || listo;
    return listo;
}

} // namespace documents
