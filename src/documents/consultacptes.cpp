/*
 * Builds the SQL Server statement that lists documents of one type code, shapes result rows into
 * six texts plus an icon number, and turns the chosen row into an answer. resolverAliasCpte splits
 * an alias into a column key, a type code and two flags; that code and those flags steer both
 * sentenciaConsultaCptes and filaCpte, so both need the same values. Search, filter and date
 * fragments reach the statement as finished SQL. aceptarCpte reads the chosen row back by
 * position, so the order of texts set in filaCpte is a contract between the two. No state is kept
 * between calls.
 */
#include "documents/consultacptes.h"

#include "db/quoting.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/vb/convert.h"

#include <QRegularExpression>

namespace documents {

// busquedaCptes treats these two prompts as "nothing typed". It compares the whole text, so a
// search box showing other wording would have its own prompt searched for.
const QString kHintNombreCpte = QStringLiteral("Buscar por nombre...");
const QString kHintNumeroCpte = QStringLiteral("Buscar por Numero...");

namespace {

// Case is ignored but spaces are not: "rm" matches RM, "RM " does not, so a value that may carry
// blanks has to be trimmed first.
bool cpteEs(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool cpteEnLista(const QString& a, const QStringList& l) { return vexalon2::Utiles().EstaEnLista(a, l); }
// The text inside its apostrophes, apostrophes doubled.
QString cpteLiteral(const QString& t) {
    const QString q = db::quoteText(t);
    // Relies on quoteText adding exactly one character at each end: D'Or comes back as 'D''Or' and
    // leaves here as D''Or. The caller supplies the outer apostrophes, which lets the text sit
    // inside a LIKE '%...%' pattern.
    return q.mid(1, q.size() - 2);
}

// H3, H5 and H16 read the complement as well: accepting answers it for
// delivery notes and "FP" documents, whose rows leave their "ID" column empty,
// and two documents may share a number. H2 and H4 read the installation's own
// view of pending delivery notes, which may or may not carry it (see
// conComplemento).
const QString H1 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM C_RemitosPendientes with(nolock) WHERE TC = '");
// The heads H1 to H20 stop inside an open apostrophe, so the type code and a closing apostrophe
// must follow directly. with(nolock) keeps the listing from waiting behind writers, at the price
// of possibly showing uncommitted rows.
const QString H2 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, '' AS OBSERVACIONES FROM V_RemitosPendientes with(nolock) WHERE TC = '");
// Both aliases carry the same text, observations first and comments when those are Null, so
// filaCpte gets the same result whichever of the two names it reads.
const QString H3 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe, CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS OBSERVACIONES ,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS COMENTARIOS ,FechaHora_Grabacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = '");
const QString H4 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM V_RemitosPendientes with(nolock) WHERE TC = '");
const QString H5 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = '");
// Rows for NCPE and NDPR come from here; filaCpte takes Sucursal, Numero, Letra and Detalle from
// them, which it reads for no other code.
const QString H6 = QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = '");
const QString H7 = QStringLiteral("SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = '");
const QString H8 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = '");
const QString H9 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = '");
const QString H10 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe FROM V_OT_Pendientes with(nolock) WHERE TC = '");
const QString H11 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe, FechaPreparacion, fechahora_grabacion,IdPalm,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS OBSERVACIONES ,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS COMENTARIOS ,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE  with(nolock)  WHERE TC = '");
const QString H12 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe,FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS OBSERVACIONES ,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS COMENTARIOS  FROM V_MV_CPTE with(nolock) WHERE TC = '");
const QString H13 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = '");
const QString H14 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = '");
// Garantia has to stay in the list: filaCpte reads it to choose between the OC and OCG icons, and
// a missing field would simply count as false.
const QString H15 = QStringLiteral(" SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = '");
const QString H16 = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = '");
const QString H17 = QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE  COMPLEMENTARIO = 0 AND TC = '");
const QString H18 = QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC = '");
const QString H19 = QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND TC = '");
const QString H20 = QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = '");
// Opens a derived table that the caller must close with ") as a". The wrapping is needed because
// SQL Server does not let a WHERE refer to a column alias, here preparado, defined in the same
// SELECT.
const QString P1 = QStringLiteral(" SELECT * FROM ( SELECT *  ,");
// Correlated subquery giving one quantity per document, taken only from preparations that have a
// finishing date.
const QString P2 = QStringLiteral(" (Select top 1 v_mv_cpteinsumos.cantidadafacturar from mv_preparacion_detalles  inner join mv_preparacion on mv_preparacion_detalles.idpreparacion = mv_preparacion.idpreparacion and not mv_preparacion.fecha_finalizacion is null inner join v_mv_cpteinsumos on mv_preparacion_detalles.tc=v_mv_cpteinsumos.tc  and mv_preparacion_detalles.idcomprobante=v_mv_cpteinsumos.idcomprobante and mv_preparacion_detalles.IdArticulo = v_mv_cpteinsumos.IdArticulo");
const QString P3 = QStringLiteral(" LEFT JOIN VT_V_MV_INSUMOS_APLICACION on mv_preparacion_detalles.TC=VT_V_MV_INSUMOS_APLICACION.TCO_ORIGEN and mv_preparacion_detalles.IDCOMPROBANTE = VT_V_MV_INSUMOS_APLICACION.IdComprobanteOrigen and ltrim(mv_preparacion_detalles.IDARTICULO)=ltrim(VT_V_MV_INSUMOS_APLICACION.IDARTICULO) WHERE  v_mv_cpteinsumos.cantidadafacturar > 0");
// Ties the subquery to the outer V_MV_CPTE row and demands a remainder: 10 to invoice with 10
// applied gives 0 and is skipped, 10 with 4 applied leaves 6 and counts. With no such line
// preparado is Null, and the outer preparado>0 drops the document.
const QString P4 = QStringLiteral(" and (V_MV_CPTEINSUMOS.cantidadafacturar - isnull(VT_V_MV_INSUMOS_APLICACION.CantidadAplicada,0)) > 0 and v_mv_cpteinsumos.TC=V_MV_CPTE.tc and  v_mv_cpteinsumos.idcomprobante= V_MV_CPTE.idcomprobante) as preparado");
const QString F1 = QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE TC = '");
const QString F2 = QStringLiteral(" FROM V_MV_CPTE  with(nolock)  WHERE TC = '");
const QString F3 = QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = '");
const QString F4 = QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE   TC = '");
const QString R1 = QStringLiteral("SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ");
const QString R2 = QStringLiteral(" FROM         dbo.V_MV_Stock LEFT OUTER JOIN");
const QString R3 = QStringLiteral(" dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND");
const QString R4 = QStringLiteral(" dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen");
// The tests on MV_APLICACION.TC discard notes with no application, even though the join is a left
// one. The type code is fixed here, so this statement needs no code inserted.
const QString R5 = QStringLiteral(" WHERE     (dbo.V_MV_Stock.TC = N'RM') AND (dbo.V_MV_Stock.IDVIAJE = N'TTE') AND (dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC = N'FC' OR dbo.MV_APLICACION.TC = N'TKFC' OR dbo.MV_APLICACION.TC = N'TK') ");
// Grouping folds a note applied to several invoices into one row. Its columns must match those
// selected in R1, and an extra filter has to go in before this piece, while the WHERE is still
// open.
const QString R6 = QStringLiteral(" GROUP BY dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA DESC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO");

// H2 or H4 reading the note's complement too, where the view has one.
QString conComplemento(const QString& h, bool vistaConComplemento) {
    if (!vistaConComplemento)
        return h;
    QString r = h;
    // The match depends on the exact spacing in H2 and H4; if a head is respaced, nothing is
    // replaced and the complement silently stays out of the result.
    r.replace(QStringLiteral("TC,IDCOMPROBANTE, ID,"), QStringLiteral("TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,"));
    return r;
}

// Position decides the icon number, counted from 1: PR is 1, Generico 8, OCG 11. Inserting or
// moving an entry shifts the numbers and breaks the fixed 8 in indiceImagenCpte.
const char* const kCpteImagenes[11] = {"PR", "Anulado", "Aprobado", "FC", "NC", "ND", "OT", "Generico", "T3", "OC", "OCG"};

} // namespace

// Matches the alias ignoring case and returns column key, type code, pending flag and transport
// flag. "RM/TRANSPORTE" gives RM-T for the headings but RM for the query, since only the headings
// know RM-T.
AliasCpte resolverAliasCpte(const QString& dado) {
    struct Fila {
        const char* alias;
        const char* columnas;
        const char* tc;
        bool pendientes;
        bool transporte;
    };
    // FP/PENDIENTES leaves the pending flag off because the FP statement asks for FINALIZADA = 0
    // in any case.
    static const Fila filas[] = {
        {"RM/PENDIENTES", "RM", "RM", true, false},          {"NP/PENDIENTES", "NP", "NP", true, false},
        {"OT/PENDIENTES", "OT", "OT", true, false},          {"RM/PENDIENTES_COMPRAS", "RMC", "RMC", true, false},
        {"PR/PENDIENTES", "PR", "PR", true, false},          {"FC/ANTICIPOS", "FC", "FC", false, false},
        {"RM/TRANSPORTE", "RM-T", "RM", false, true},        {"FP/PENDIENTES", "FP", "FP", false, false},
    };
    for (const Fila& f : filas)
        if (cpteEs(dado, f.alias))
            return {QString::fromLatin1(f.columnas), QString::fromLatin1(f.tc), f.pendientes, f.transporte};
    // Anything that is not an alias is taken as a plain type code and serves as its own column
    // key.
    return {dado, dado, false, false};
}

// Returns a condition starting with AND, or an empty string, to be pasted after a WHERE that
// already has a condition.
QString busquedaCptes(const QString& nombre, const QString& numero) {
    QString b;
    if (!nombre.isEmpty() && nombre.compare(kHintNombreCpte, Qt::CaseInsensitive) != 0)
        b = QStringLiteral("AND NOMBRE LIKE '%") + cpteLiteral(nombre.trimmed()) + QStringLiteral("%' ");
    // Assigns rather than appends, so when both boxes are filled the number wins and the name is
    // ignored.
    if (!numero.isEmpty() && numero.compare(kHintNumeroCpte, Qt::CaseInsensitive) != 0)
        b = QStringLiteral("AND IDCOMPROBANTE LIKE '%") + cpteLiteral(numero.trimmed()) + QStringLiteral("%' ");
    return b;
}

// Filters are joined with " AND " in sentenciaConsultaCptes, where a leading WHERE would be a
// syntax error. The word boundary leaves a name such as "wherehouse" untouched.
QString quitaWhereInicial(const QString& filtro) {
    static const QRegularExpression re(QStringLiteral("^(\\s*)where\\b"), QRegularExpression::CaseInsensitiveOption);
    QString f = filtro;
    const auto m = re.match(f);
    // Group 1 is the leading blank space, so its length is where the word starts: in "  WHERE X =
    // 1" that is 2, and the five letters from there go.
    if (m.hasMatch())
        f.remove(m.capturedLength(1), 5);
    return f;
}

// Zero or negative days mean no limit. Otherwise the bound is inclusive: with 30, documents dated
// exactly 30 days before hoy still appear.
QString limiteVigenciaCptes(int dias, const QDate& hoy) {
    if (dias <= 0)
        return {};
    return QStringLiteral(" and fecha >= ") + db::sqlDateLiteral(vb::Date(hoy.addDays(-dias))) + QStringLiteral(" ");
}

// The first matching branch wins, so order matters: pending cases come before the general ones for
// the same code. busqueda, filtroDado and limiteFecha are inserted as they are, so they must
// already be valid SQL, the filter without its WHERE. limiteFecha is used only for pending PR.
QString sentenciaConsultaCptes(const QString& tc, bool pendientes, bool transporte, const QString& busqueda,
                               const QString& filtroDado, const QString& limiteFecha,
                               const AjustesConsultaCptes& a) {
    const vexalon2::Utiles u;
    // The comparison value is the code completed to 4 by CompletaCodigo, while the branches below
    // test the code as given.
    const QString T = cpteLiteral(u.CompletaCodigo(tc.trimmed(), 4));
    const QString& S = busqueda;
    const QString& F = filtroDado;
    const bool filtro = !F.trimmed().isEmpty();
    const QString conFiltro = filtro ? QStringLiteral(" AND ") + F : QString();
    const QString preparado = P1 + P2 + P3 + P4;
    const bool npPreparadas = cpteEs(a.facturaNPPreparadas.trimmed(), "SI");
    const bool remitoContado = cpteEs(a.usaRemitoContado, "SI");
    const QString orden = QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");

    // Must precede the purchase list further down, which also contains RMC and would read
    // C_MV_CPTE instead.
    if (cpteEs(tc, "RMC") && pendientes)
        return H1 + T + QStringLiteral("' ") + S + conFiltro + orden;
    if (cpteEs(tc, "RM") && pendientes) {
        // With a filter, remitoContado alone selects the pending view; entregaParcialRemito is
        // consulted only when there is no filter.
        if (filtro && remitoContado)
            return conComplemento(H2, a.remitosPendientesConComplemento) + T + QStringLiteral("' ") + S + conFiltro + orden;
        if (filtro)
            return H3 + T + QStringLiteral("'") + S + conFiltro + QStringLiteral("  AND FINALIZADA = 0 AND BLOQUEADA = 0") + orden;
        if (remitoContado && !cpteEs(a.entregaParcialRemito, "SI"))
            return conComplemento(H4, a.remitosPendientesConComplemento) + T + QStringLiteral("'") + S + orden;
        // V_MV_CPTE also holds closed notes, so the pending state is spelled out here; the
        // branches on V_RemitosPendientes leave that to the view.
        return H5 + T + QStringLiteral("'") + S + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0") + orden;
    }
    if (cpteEs(tc, "T3"))
        return QStringLiteral("SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO");
    // The filter takes the place of SECUENCIA = 1 rather than adding to it, and the search text
    // plays no part.
    if (cpteEnLista(tc, {"NCPE", "NDPR"}))
        return filtro ? H6 + T + QStringLiteral("' AND ") + F + QStringLiteral(" ORDER BY SUCURSAL, NUMERO, LETRA DESC ")
                      : H6 + T + QStringLiteral("' AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC");
    if (cpteEnLista(tc, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC"}))
        return filtro ? H7 + T + QStringLiteral("'") + S + conFiltro + orden + QStringLiteral(" ")
                      : H7 + T + QStringLiteral("'") + S + orden;
    if (cpteEs(tc, "OT") && pendientes)
        return H8 + T + QStringLiteral("'") + S + conFiltro + orden;
    if (cpteEs(tc, "OT"))
        return filtro ? H9 + T + QStringLiteral("'") + S + conFiltro + orden
                      : H10 + T + QStringLiteral("'") + S + QStringLiteral(" ") + orden;
    if (cpteEs(tc, "NP") && pendientes) {
        // Search, filter and state conditions go inside the derived table, where the V_MV_CPTE
        // columns are in scope. The ordering stays outside, because SQL Server rejects ORDER BY in
        // a derived table without TOP.
        if (npPreparadas && filtro)
            return preparado + F1 + T + QStringLiteral("'") + S + conFiltro +
                   QStringLiteral(" AND FINALIZADA = 0 and anulada = 0 ") + QStringLiteral(") as a WHERE preparado>0") + orden;
        if (npPreparadas)
            return preparado + F2 + T + QStringLiteral("'") + S + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") +
                   QStringLiteral(") as a WHERE preparado>0") + orden;
        if (filtro)
            return H11 + T + QStringLiteral("'") + S + conFiltro + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") + orden;
        return H12 + T + QStringLiteral("'") + S + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") + orden;
    }
    if (cpteEs(tc, "PR") && pendientes) {
        // Only the value NO restricts the list to approved documents; an empty setting or any
        // other value lists them all.
        const bool soloAprobados = cpteEs(a.npSinAprobar, "NO");
        if (filtro && !soloAprobados)
            return H13 + T + QStringLiteral("'") + S + QStringLiteral(" AND   ") + F + limiteFecha +
                   QStringLiteral(" AND FINALIZADA = 0") + orden;
        if (filtro)
            return H13 + T + QStringLiteral("'") + S + QStringLiteral(" AND APROBADO = 1 AND ") + F + limiteFecha +
                   QStringLiteral(" AND FINALIZADA = 0") + orden;
        // Without a filter the source is V_PR_PENDIENTES, so FINALIZADA is not tested as it is in
        // the filtered statements on V_MV_CPTE.
        if (!soloAprobados)
            return H14 + T + QStringLiteral("'") + S + limiteFecha + orden;
        return H14 + T + QStringLiteral("'") + S + limiteFecha + QStringLiteral(" AND APROBADO = 1") + orden;
    }
    if (cpteEs(tc, "OC"))
        return H15 + T + QStringLiteral("'") + S + QStringLiteral(" AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0)") +
               conFiltro + orden;
    if (cpteEs(tc, "FP"))
        return H16 + T + QStringLiteral("' ") + conFiltro + QStringLiteral(" ") + S +
               QStringLiteral("  AND FINALIZADA = 0") + orden;
    // Reached only when the pending flag is off, since pending RM has returned above. The filter
    // lands between WHERE and GROUP BY; the search text is not used.
    if (cpteEs(tc, "RM") && transporte)
        return R1 + R2 + R3 + R4 + R5 + conFiltro + R6;

    const QString ordenFecha = QStringLiteral(" ORDER BY  fecha DESC, idcomprobante desc  ");
    // From here on come the codes and flag combinations not settled above, ordered by date instead
    // of by number.
    if (filtro) {
        if (cpteEs(tc, "NP") && npPreparadas)
            return preparado + F3 + T + QStringLiteral("'") + S + conFiltro +
                   QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0 ") +
                   QStringLiteral(") as a WHERE preparado>0 ORDER BY  fecha DESC, idcomprobante desc ");
        if (cpteEnLista(tc, {"RM", "NP"}))
            return H17 + T + QStringLiteral("'") + S + conFiltro + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0 ") +
                   ordenFecha;
        return H18 + T + QStringLiteral("'") + S + conFiltro + ordenFecha;
    }
    if (cpteEs(tc, "RM"))
        return H19 + T + QStringLiteral("'") + S + ordenFecha;
    // preparado is tested outside the parentheses, and the outer SELECT * still exposes fecha and
    // idcomprobante for the ordering.
    if (cpteEs(tc, "NP") && npPreparadas)
        return preparado + F4 + T + QStringLiteral("'") + S + QStringLiteral(" ") +
               QStringLiteral(") as a WHERE preparado>0") + ordenFecha;
    // Takes the remaining unfiltered codes, including NP when facturaNPPreparadas is not SI, with
    // no condition on their state.
    return H20 + T + QStringLiteral("'") + S + ordenFecha;
}

// Tells which pending view a statement reads, or returns empty if none. Unfiltered pending PR
// gives V_PR_PENDIENTES; with a filter it reads V_MV_CPTE and gives empty.
QString vistaPendientesCptes(const QString& sentencia) {
    for (const char* v : {"V_RemitosPendientes", "C_RemitosPendientes", "V_OT_Pendientes", "V_PR_PENDIENTES"}) {
        // The surrounding spaces require a whole name right after FROM, so the heads must keep a
        // space after the view name.
        const QString desde = QStringLiteral(" FROM ") + QLatin1String(v) + QLatin1Char(' ');
        if (sentencia.contains(desde, Qt::CaseInsensitive))
            return QLatin1String(v);
    }
    return {};
}

// Expects the column key from resolverAliasCpte, not the type code: RM and RM-T have different
// headings. Unknown keys get the general set at the end.
std::vector<std::pair<QString, int>> columnasCptes(const QString& t) {
    using C = std::vector<std::pair<QString, int>>;
    // fromUtf8 is needed for the headings with º and ó; fromLatin1 would split each of those
    // characters in two.
    const auto c = [](const char* s, int n) { return std::make_pair(QString::fromUtf8(s), n); };
    if (cpteEs(t, "RM-T"))
        return C{c("ID", 5), c("COMPROBANTE", 15), c("COMPLEMENTO", 6), c("FECHA", 20), c("CUENTA", 13)};
    if (cpteEnLista(t, {"OT", "FC", "RM", "ND", "NC", "NCFP", "OP", "NP", "FP", "GF"}))
        return C{c("FECHA", 20), c("COMPROBANTE", 15), c("ID", 5), c("NOMBRE", 21), c("Referencia", 15), c("IMPORTE", 10)};
    if (cpteEnLista(t, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC", "NCPE", "NDPR"}))
        return C{c("FECHA", 13), c("COMPROBANTE", 15), c("PROVEEDOR", 15), c("NOMBRE", 21), c("CONCEPTO", 21), c("IMPORTE", 10)};
    if (cpteEs(t, "PR"))
        return C{c("FECHA", 13), c("COMPROBANTE", 15), c("NOMBRE", 21), c("ID", 5), c("Referencia", 21), c("IMPORTE", 10)};
    if (cpteEs(t, "T3"))
        return C{c("Nº Int.", 7), c("FECHA", 13), c("COMPROBANTE", 15), c("ID", 4), c("FH Envio", 10), c("FH Recep", 10)};
    if (cpteEs(t, "OC"))
        return C{c("FECHA", 13), c("PROVEEDOR", 13), c("COMPROBANTE", 17), c("IMPORTE", 9), c("COMENTARIOS", 15),
                 c("Inf. Recepción", 15)};
    return C{c("FECHA", 13), c("COMPROBANTE", 15), c("CUENTA", 15), c("NOMBRE", 21), c("CONCEPTO", 21), c("IMPORTE", 10)};
}

// Returns a number counted from 1. Codes without an icon of their own, such as RM or NP, fall back
// to 8, Generico.
int indiceImagenCpte(const QString& clave) {
    for (int i = 0; i < 11; ++i)
        if (clave.trimmed().compare(QLatin1String(kCpteImagenes[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 8;
}

// Keeps the array order, so entry i of this list belongs to icon number i + 1.
QStringList etiquetasImagenesCpte() {
    QStringList l;
    for (const char* e : kCpteImagenes)
        l << QString::fromLatin1(e);
    return l;
}

namespace {

// A field as the row shows it, Null as ""; nothing when the result lacks it.
std::optional<QString> cpteCampo(const LectorCampoCpte& campo, const QString& nombre) {
    try {
        const vb::Value v = campo(nombre);
        return v.isNull() ? QString() : v.toString();
    } catch (const core::VbError& e) {
        // 3265 is the ADO error for a name absent from the field collection. Only that one becomes
        // "no field"; others, such as a lost connection, must still reach the caller.
        if (e.number() == 3265)
            return std::nullopt;
        throw;
    }
}

// A field as the row shows it: Null as "", a field the result lacks as "".
QString cpteTexto(const LectorCampoCpte& campo, const QString& nombre) {
    return cpteCampo(campo, nombre).value_or(QString());
}

// Null, Empty and a missing column all count as false, so statements that do not select ANULADA or
// APROBADO can still be shown.
bool cpteBooleano(const LectorCampoCpte& campo, const QString& nombre) {
    try {
        const vb::Value v = campo(nombre);
        return !v.isNull() && !v.isEmpty() && vb::CBool(v);
    } catch (const core::VbError& e) {
        if (e.number() == 3265)
            return false;
        throw;
    }
}

QString cpteFechaCorta(const LectorCampoCpte& campo) {
    try {
        const vb::Value v = campo(QStringLiteral("fecha"));
        if (v.isNull() || v.isEmpty())
            return {};
        return vb::CDate(v).toDateTime().toString(QStringLiteral("dd/MM/yy"));
    } catch (const core::VbError& e) {
        if (e.number() == 3265)
            return {};
        throw;
    }
}

} // namespace

// Always fills six texts, blank where unused. Returning nothing tells the caller to leave the row
// out, which happens only for a pending NP not yet prepared.
std::optional<FilaCpte> filaCpte(const QString& tc, bool pendientes, bool transporte, const LectorCampoCpte& campo,
                                 const ConsultasFilaCpte& consultas) {
    FilaCpte f;
    f.textos = QStringList(6, QString());
    // Kept apart from the texts because some rows do not show it. An absent column stays distinct
    // from a Null one, and aceptarCpte falls back to the visible text only in the first case.
    f.complemento = cpteCampo(campo, QStringLiteral("IdComplemento"));
    const auto texto = [&](const char* n) { return cpteTexto(campo, QString::fromLatin1(n)); };
    if (cpteEs(tc, "RM") && transporte) {
        f.soloIconoChico = true;
        f.textos = {QString(), texto("IdComprobante"), texto("IdComplemento"), cpteFechaCorta(campo),
                    texto("CuentaProveedor"), QString()};
        return f;
    }
    if (cpteEs(tc, "T3")) {
        f.soloIconoChico = true;
        f.textos = {texto("id"), cpteFechaCorta(campo), texto("IdComprobante"), texto("IdComplemento"),
                    texto("FECHAENVIADO"), texto("FECHARECIBIDO")};
        return f;
    }
    const bool anulada = cpteBooleano(campo, QStringLiteral("anulada"));
    if (cpteEnLista(tc, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC"})) {
        // None of these codes has its own icon, so the result is 2 when annulled and 8 otherwise.
        f.imagen = indiceImagenCpte(anulada ? QStringLiteral("Anulado") : tc);
        f.textos = {cpteFechaCorta(campo), texto("IdComprobante"), texto("Cuenta"), texto("nombre"), texto("Importe"),
                    QString()};
        return f;
    }
    if (cpteEnLista(tc, {"NCPE", "NDPR"})) {
        f.imagen = indiceImagenCpte(tc);
        const QString cuenta = texto("Cuenta");
        // The number is three fields joined without separators: 0001, 00000123 and A give
        // 000100000123A. The name lookup is optional and runs once per row.
        f.textos = {cpteFechaCorta(campo), texto("Sucursal") + texto("Numero") + texto("Letra"), cuenta,
                    consultas.nombreProveedor ? consultas.nombreProveedor(cuenta) : QString(), texto("Detalle"),
                    texto("Importe")};
        return f;
    }
    if (cpteEs(tc, "PR")) {
        f.imagen = indiceImagenCpte(anulada ? QStringLiteral("Anulado") : tc);
        f.textos = {cpteFechaCorta(campo), texto("IdComprobante"), texto("nombre"), QString(), texto("comentarios"),
                    texto("Importe")};
        return f;
    }
    if (cpteEs(tc, "OC")) {
        QString clave = tc;
        if (cpteBooleano(campo, QStringLiteral("Garantia")))
            clave = QStringLiteral("OCG");
        // Tested after the guarantee so that an annulled order shows icon 2 even when it carries
        // one.
        if (anulada)
            clave = QStringLiteral("Anulado");
        f.imagen = indiceImagenCpte(clave);
        const QString id = texto("IdComprobante");
        f.textos = {cpteFechaCorta(campo), texto("Cuenta") + QStringLiteral(" ") + texto("nombre"), id, texto("Importe"),
                    texto("comentarios"), consultas.numeroRecepcion ? consultas.numeroRecepcion(id) : QString()};
        return f;
    }
    // Every other code.
    QString clave = tc;
    if (anulada)
        clave = QStringLiteral("Anulado");
    else if (cpteBooleano(campo, QStringLiteral("APROBADO")))
        clave = QStringLiteral("Aprobado");
    // The row's own TC must be exactly NP as well; a result without that column skips the
    // preparation test.
    if (pendientes && cpteEs(tc, "NP") && texto("TC") == QLatin1String("NP")) {
        try {
            if (campo(QStringLiteral("FechaPreparacion")).isNull())
                return std::nullopt;
        } catch (const core::VbError& e) {
            // A result without FechaPreparacion cannot prove the order unprepared, so the row is
            // kept and marked like a prepared one.
            if (e.number() != 3265)
                throw;
        }
        clave = QStringLiteral("Aprobado");
    }
    f.imagen = indiceImagenCpte(clave);
    const QString grabacion = texto("FechaHora_Grabacion");
    // Several heads, H4 and H10 among them, do not select the recording time; those rows show the
    // short document date instead.
    if (grabacion.trimmed().isEmpty()) {
        f.textos[0] = cpteFechaCorta(campo);
    } else {
        // This second read cannot fail for a missing column, as the first one returned text. A
        // value that is not a date is shown as it came.
        vb::Value v = campo(QStringLiteral("FechaHora_Grabacion"));
        f.textos[0] = vb::IsDate(v) ? vb::CDate(v).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : grabacion;
    }
    f.textos[1] = texto("IdComprobante");
    // RM is left blank here, which is why its complement travels in f.complemento.
    f.textos[2] = cpteEnLista(tc, {"OT", "FC", "NP"}) ? texto("IdComplemento") : QString();
    f.textos[3] = texto("nombre");
    // Position of the amount: 4 normally, 5 when a comment occupies 4.
    int k = 4;
    if (cpteEnLista(tc, {"NP", "FC", "RM"})) {
        QString c = texto("comentarios");
        if (c.isEmpty())
            c = texto("Observaciones");
        f.textos[4] = c;
        f.comentarioResaltado = !cpteEs(tc, "RM");
        k = 5;
    }
    f.textos[k] = texto("Importe");
    return f;
}

// Picks the answer by column position, so sel must hold the texts in the order filaCpte gave them,
// and complemento should be that same row's value.
RespuestaCpte aceptarCpte(const QString& tc, const QStringList& sel, const QStringList& tildadas,
                          const std::optional<QString>& complemento) {
    RespuestaCpte r;
    // With no row selected the answer stays blank, even if tildadas has entries.
    if (sel.isEmpty())
        return r;
    // A row with fewer texts than expected yields empty strings instead of an out-of-range access.
    const auto col = [&](int i) { return i < sel.size() ? sel[i] : QString(); };
    if (cpteEnLista(tc, {"OT", "NP", "FC", "RM", "ND", "NC", "NCFP", "OP", "FP", "GF"})) {
        r.nroComprobante = col(1);
        // A present but empty complement is used as it is; the text in column 2 serves only when
        // the result had no such column.
        r.idComplemento = complemento ? *complemento : col(2);
    } else if (cpteEnLista(tc, {"FCC", "NCC", "LNCC", "NCPE", "NDPR", "NCCP", "NDC", "LNDC", "RMC"})) {
        r.nroComprobante = col(1);
        r.proveedor = col(2);
    } else if (cpteEs(tc, "PR")) {
        r.nroComprobante = col(1);
        r.idComplemento = QStringLiteral("0");
    } else if (cpteEs(tc, "T3")) {
        // T3 answers with its internal id from column 0, not with the document number shown in
        // column 2.
        r.nroComprobante = col(0);
        r.idComplemento = QStringLiteral("0");
    } else if (cpteEs(tc, "OC")) {
        // Ticked orders take precedence over the selected row: ticking 15 and 18 answers "15,18".
        // With none ticked, the number is in column 2, because OC rows show the supplier in column
        // 1.
        r.nroComprobante = tildadas.isEmpty() ? col(2) : tildadas.join(QLatin1Char(','));
        r.idComplemento = QStringLiteral("0");
    } else {
        r.nroComprobante = col(1);
    }
    return r;
}

} // namespace documents
