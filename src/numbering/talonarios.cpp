// The choice of number book, the next document number and its reservation.
#include "numbering/asientos.h"
#include "numbering/comun.h"
#include "numbering/numeracion.h"

#include "app/applogin.h"
#include "app/globals.h"
#include "app/texto.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QStringList>

#include <optional>

namespace numbering {

// Proposes and reserves document numbers. The choice in eligeTalonario walks a type's books and
// proposes the first that serves; propone adds the type's alias and moves the number past
// documents already stored; reserva holds the books, asks for a proposal and takes it with a
// conditional UPDATE, trying again when that update finds the number gone. The Obtener functions
// only propose, so a number they return is not yet taken. This variable is shared state: it
// receives the book's TALONARIO when a book is chosen and again when its number is reserved.
std::atomic<qint16> gTalonario{0};

using namespace detalle;

namespace {

bool enLista(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* e : lista)
        if (iguales(valor, QString::fromLatin1(e)))
            return true;
    return false;
}

// Empty text gives false, and so does a sign, a space or a decimal point.
bool soloDigitos(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// The proposal of a choice, with the book it came from.
struct Propuesta {
    // Starts as "no book" and stays so when the query returns no rows; the walk over the books
    // replaces it.
    Eleccion resultado = Eleccion::SinTalonario;
    qint16 talonario = 0;
    QString codigoLibro;   // the type whose books were read (the alias)
    QString letra;         // the allowed letter, upper case
    // Filled in by propone, not by the choice itself; reserva compares the final number with it.
    double hasta = 0;      // the last number of the letter's range in the book
    bool borraControl = false;   // the type keeps control rows (line f of the check)
};

// Every book of the type without room: the user is told so, but in the
// suite's stock-movement program.
void avisaTalonariosUtilizados(const QString& TC) {
    // Only the message depends on the program; callers report Agotados either way.
    if (!esProgramaMovimientosStock())
        ui::msgBox(QStringLiteral("Todos los talonarios del comprobante ") + TC
                       + QStringLiteral(" se encuentran utilizados, debe dar de alta un nuevo talonario para el comprobante ")
                       + TC,
                   ui::Buttons::OK);
}

// Sucursal, Numero and Letra are both input and output: the presets steer the search and the
// chosen book overwrites them. The database is only read here. The work is split into steps that
// share these locals by reference, and a step that ends the choice says so through p.resultado,
// which later steps test.
Propuesta eligeTalonario(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                         bool& Modificanumeracion, const QString& Fecha, const QString& UNegocio, QString& NroHasta,
                         db::DB_Dll& base) {
    Propuesta p;
    // The steps strip marks and fill in defaults in the caller's variables, so the entry values
    // are kept for the case where the type has no book.
    const QString sucursalEntrada = Sucursal, letraEntrada = Letra;
    const QString tc = vb::Trim(TC);
    const QString rutina = QStringLiteral("Obtener_Nro_Comprobante_Contable");
    ado::Recordset rs;
    QString condicion;
    QString condicionLetra;
    bool agotado = false;
    bool elegido = false;
    // Fallback proposal: the last book walked that had room and was not expired, even if its
    // branch did not match.
    QString sucursalReserva, numeroReserva;
    bool huboReserva = false;

    const core::StepsOutcome fin = core::runSteps(
        {
            // The user's own branch and letter for the types that have them.
            [&] {
                // A branch given by the caller wins over the user's own, which is looked up only
                // when Sucursal is blank.
                if (!enLista(tc, {"OT", "FC", "NC", "ND"}) || !vb::Trim(Sucursal).isEmpty())
                    return;
                ado::Recordset usuario;
                if (db::ExisteEnTablaSS(QStringLiteral("TA_Usuarios"), app::gUsuarioLogeado, QStringLiteral("Nombre"),
                                        &usuario, 8, QString(), true)) {
                    const QString sucot = texto(usuario, QStringLiteral("sucot"));
                    // Both an empty sucot and "0000" mean that the user has no branch of their
                    // own.
                    if (!sucot.isEmpty() && sucot != QLatin1String("0000")) {
                        // The asterisk marks the branch as forced for the step that filters by
                        // branch: sucot "0003" becomes "*0003" and later the condition
                        // A_SUC_DEFAULT = '0003'.
                        Sucursal = QStringLiteral("*") + sucot;
                        const QString letot = vb::Trim(texto(usuario, QStringLiteral("letot")));
                        // A blank letot leaves the caller's letter. One that starts with an
                        // asterisk is treated as forced by the next step, which is why this step
                        // must come first.
                        if (!letot.isEmpty())
                            Letra = letot;
                    }
                }
                cierra(base, usuario);
            },
            [&] {
                if (vb::Trim(Letra).isEmpty())
                    Letra = QStringLiteral("X");
                const QString l = vb::Trim(Letra);
                // A forced letter needs something after the asterisk: "*A" becomes "A" and limits
                // the query to books whose LETRAS contain it, while a lone "*" goes on as an
                // ordinary letter.
                if (l.size() > 1 && l.startsWith(QLatin1Char('*'))) {
                    Letra = l.mid(1);
                    // The query text takes the letter returned by letraPermitida, not the one
                    // received; an empty return ends the choice as LetraInvalida.
                    const QString forzada = letraPermitida(Letra);
                    if (forzada.isEmpty()) {
                        p.resultado = Eleccion::LetraInvalida;
                        // Leaves this step only, hence the test for LetraInvalida at the head of
                        // the later ones.
                        return;
                    }
                    condicionLetra = QStringLiteral(" AND (LETRAs LIKE('%") + forzada + QStringLiteral("%')) ");
                }
                // Default condition, with the letter at most; the next step replaces it only when
                // a book of the forced branch exists.
                condicion = condicionLetra;
            },
            // A forced branch is tried first; without a book of it the choice
            // goes on as if it had not been forced.
            [&] {
                if (p.resultado == Eleccion::LetraInvalida)
                    return;
                const QString s = vb::Trim(Sucursal);
                if (s.size() > 1 && s.startsWith(QLatin1Char('*'))) {
                    // The branch stays in Sucursal without its asterisk whether or not a book is
                    // found, so the walk still compares it for the types that check their branch.
                    Sucursal = vb::Trim(s.mid(1));
                    if (!soloDigitos(Sucursal))
                        return;   // no book holds a branch that is no number
                    const QString conSucursal =
                        condicionLetra + QStringLiteral(" AND A_SUC_DEFAULT = ") + comillas(Sucursal);
                    abreLectura(base,
                                QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = ") + comillas(codigo(tc, 4))
                                    + QStringLiteral(" ") + conSucursal,
                                rs);
                    // Tested before the recordset is closed, since the same rs serves the main
                    // query in the next step.
                    if (tieneFilas(rs))
                        condicion = conSucursal;
                    cierra(base, rs);
                }
            },
            [&] {
                if (p.resultado == Eleccion::LetraInvalida)
                    return;
                const QString cod = comillas(codigo(tc, 4));
                if (vb::Trim(UNegocio).isEmpty()) {
                    abreLectura(base,
                                QStringLiteral("SELECT * FROM V_TA_CPTE   WHERE CODIGO = ") + cod + condicion
                                    + QStringLiteral(" ORDER BY TALONARIO"),
                                rs);
                } else {
                    // Descending order puts the unit's own books first and those with a blank or
                    // null unit after them, so a general book is used only when no book of the
                    // unit serves.
                    abreLectura(base,
                                QStringLiteral("SELECT * FROM V_TA_CPTE WHERE  CODIGO = ") + cod
                                    + QStringLiteral(" AND (UNEGOCIO = ") + comillas(codigo(UNegocio, 4))
                                    + QStringLiteral(" OR (UNEGOCIO = '' OR UNEGOCIO is null) ) ") + condicion
                                    + QStringLiteral("  ORDER BY UNEGOCIO DESC, TALONARIO"),
                                rs);
                    // Neither the unit nor the general books gave a row: the second query goes by
                    // CODIGO alone, without the unit, letter and branch conditions, and leaves the
                    // selection to the tests in the walk.
                    if (!tieneFilas(rs)) {
                        cierra(base, rs);
                        abreLectura(base,
                                    QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = ") + cod
                                        + QStringLiteral(" ORDER BY TALONARIO"),
                                    rs);
                    }
                }
            },
            // The walk over the books, in the order of the query.
            [&] {
                if (p.resultado == Eleccion::LetraInvalida || !tieneFilas(rs))
                    return;
                // From here the type is known to have books; this result stands unless one is
                // chosen or one turns out to have no room.
                p.resultado = Eleccion::NingunoSirve;
                for (; !rs.Eof(); rs.MoveNext()) {
                    const vb::Value letras = rs.Fields(QStringLiteral("LETRAS")).Value();
                    // A book that does not list the letter imposes its first one, except for OT; a
                    // null LETRAS accepts the letter as it is. The change carries over to the
                    // following books: with Letra "X" and LETRAS "AB" the search goes on with "A".
                    if (!letras.isNull() && !letras.text().contains(vb::Trim(Letra), Qt::CaseInsensitive)
                        && !iguales(tc, QStringLiteral("OT")))
                        Letra = letras.text().left(1);
                    // An empty LETRAS has just left the letter blank, and the column names below
                    // need one.
                    if (vb::Trim(Letra).isEmpty())
                        Letra = QStringLiteral("X");
                    const QString L = letraPermitida(Letra);
                    if (L.isEmpty())
                        continue;   // a letter without columns of its own
                    // Each letter has its own set of columns in the book row: for A these are
                    // A_ULTIMO_NRO, A_NRO_HASTA and A_SUC_DEFAULT.
                    const QString ultimoCampo = L + QStringLiteral("_ULTIMO_NRO");
                    const QString hastaCampo = L + QStringLiteral("_NRO_HASTA");
                    const QString sucCampo = L + QStringLiteral("_SUC_DEFAULT");
                    // A book never used yet (no last number) starts at 1.
                    if (esNulo(rs, hastaCampo) || !(numero(rs, ultimoCampo) < numero(rs, hastaCampo))) {
                        // Room means strictly below the end: with 500 in the NRO_HASTA column, a
                        // last number of 499 still serves and 500 does not. A null end counts as
                        // no room.
                        agotado = true;
                        continue;
                    }
                    // Expiry matters only when the caller gives a date; propone passes none, so
                    // proposals and reservations made through it skip this test.
                    if (!Fecha.isEmpty()) {
                        const vb::Value vence = rs.Fields(QStringLiteral("Vence") + L).Value();
                        // A blank expiry sets no limit.
                        if (!vb::Trim(vexalon2::gUtiles().ValorCampo(vence).text()).isEmpty()) {
                            const auto fecha = db::readDateText(Fecha);
                            // The expiry may come as a date or as a value to be converted; only
                            // the day is compared, and a document dated on the expiry day itself
                            // is accepted.
                            const QDate hasta = vence.isDate() ? vence.rawDate().date() : vence.toDate().date();
                            if (fecha && fecha->date() > hasta)
                                continue;
                        }
                    }
                    // Despite the column's name, its value is the number to propose, not the one
                    // before it: tomaNumero stores the number taken plus one. A column at 126
                    // proposes 00000126, and zero proposes 00000001.
                    const double ultimo = numero(rs, ultimoCampo);
                    // Recorded before the branch test below, so that a book rejected for its
                    // branch can still supply the fallback.
                    sucursalReserva = ceros(numero(rs, sucCampo), 4);
                    numeroReserva = ultimo == 0 ? QStringLiteral("00000001") : ceros(ultimo, 8);
                    huboReserva = true;
                    // For these types a branch already present must match the book's, compared as
                    // numbers: "0003" equals 3. Other types take the branch of whichever book
                    // serves, and a null branch in the book rejects nothing.
                    if (enLista(tc, {"FP", "FC", "NC", "ND", "OT", "PR"}) && !vb::Trim(Sucursal).isEmpty()
                        && !esNulo(rs, sucCampo) && numero(rs, sucCampo) != vb::Val(Sucursal))
                        continue;
                    Sucursal = ceros(numero(rs, sucCampo), 4);
                    Numero = numeroReserva;
                    NroHasta = ceros(numero(rs, hastaCampo), 8);
                    p.talonario = qint16(std::llround(numero(rs, QStringLiteral("TALONARIO"))));
                    // Set by a mere proposal too, before any number is taken.
                    gTalonario = p.talonario;
                    Modificanumeracion =
                        app::TextoABooleano(texto(rs, QStringLiteral("Modificanumeracion")), true);
                    p.letra = L;
                    // Full books passed over earlier no longer matter once one serves.
                    agotado = false;
                    elegido = true;
                    p.resultado = Eleccion::Elegido;
                    break;
                }
            },
        },
        dialogo(base, rutina));
    // Placed after the steps so that the recordset is also closed when they were left early.
    cierra(base, rs);
    if (fin == core::StepsOutcome::Left)
        p.resultado = Eleccion::Error;
    if (p.resultado == Eleccion::SinTalonario) {
        // No book: the caller's values stay as they were.
        Sucursal = sucursalEntrada;
        Letra = letraEntrada;
    }
    if (p.resultado == Eleccion::LetraInvalida || p.resultado == Eleccion::SinTalonario
        || p.resultado == Eleccion::Error)
        return p;
    Letra = vb::Trim(Letra);
    // The fallback goes only to a caller that came without a number, and blanks the branch if
    // there is none. The result still says that no book was chosen.
    if (!elegido && Numero.isEmpty()) {
        Sucursal = huboReserva ? sucursalReserva : QString();
        Numero = huboReserva ? numeroReserva : QString();
    }
    // One full book among those passed over is enough for Agotados, even if others were rejected
    // for their date, letter or branch.
    if (agotado && !elegido) {
        p.resultado = Eleccion::Agotados;
        avisaTalonariosUtilizados(TC);
    }
    return p;
}

// The number in characters 5-12 of an identifier, read as a number.
double numeroDeIdentificador(const QString& id) {
    // Positions count from 1: in "000100000123A" characters 5 to 12 are "00000123", which gives
    // 123.
    return vexalon2::gUtiles().TextoANumero(vb::Mid(id, 5, 8)).toDouble();
}

// The whole proposal of Obtener_Nro_Comprobante; the control row is left alone.
Propuesta propone(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra, bool& Modificanumeracion,
                  bool ControlaNumero, const QString& UNegocio, bool SinAlias, db::DB_Dll& base) {
    if (TC.isEmpty()) {
        Propuesta p;
        p.resultado = Eleccion::SinTipo;
        return p;
    }
    const QString rutina = QStringLiteral("Obtener_Nro_Comprobante");
    // The books read may belong to another type through the alias, but the stored documents are
    // searched below under TC itself.
    QString libro = TC;
    if (!SinAlias)
        libro = ObtieneTcNumeracion(TC, base);
    QString nroHasta;
    Propuesta p = eligeTalonario(libro, Sucursal, Numero, Letra, Modificanumeracion, QString(), UNegocio, nroHasta, base);
    p.codigoLibro = libro;
    p.hasta = vb::Val(nroHasta);
    // Without ControlaNumero the book's number is returned as it stands, with no look at the
    // stored documents.
    if (p.resultado != Eleccion::Elegido || !ControlaNumero)
        return p;

    const QString tc = vb::Trim(TC);
    const QString cod = comillas(codigo(tc, 4));
    ado::Recordset rs;
    // Built at each call from the current values: 4 characters of branch, 8 of number and 1 of
    // letter.
    const auto idComprobante = [&] { return Sucursal + Numero + Letra; };
    // Raises the number past the highest identifier of a table.
    const auto subeDesde = [&](const char* tabla) {
        // The text maximum is also the numeric one because branch and letter are fixed and the
        // number is padded with zeros to eight digits.
        abreLectura(base,
                    QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO From ") + QString::fromLatin1(tabla)
                        + QStringLiteral(" WHERE TC = ") + cod + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,1,4)= ")
                        + comillas(Sucursal) + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE,13,1) = ") + comillas(Letra),
                    rs);
        // MAX without matching rows still returns one row, holding null, so both conditions are
        // needed.
        if (tieneFilas(rs) && !esNulo(rs, QStringLiteral("ULTIMO"))) {
            const double usado = numeroDeIdentificador(texto(rs, QStringLiteral("ULTIMO")));
            // Only ever raises: with 120 stored, a proposal of 00000118 becomes 00000121 and one
            // of 00000125 is kept.
            if (!(vexalon2::gUtiles().TextoANumero(Numero).toDouble() > usado))
                Numero = ceros(usado + 1, 8);
        }
        cierra(base, rs);
    };
    const auto existe = [&](const char* tabla) {
        // With nolock the query does not wait for other writers and also sees rows they have not
        // committed.
        abreLectura(base,
                    QStringLiteral("SELECT * From ") + QString::fromLatin1(tabla) + QStringLiteral("  with(nolock)  WHERE TC = ")
                        + cod + QStringLiteral(" AND IDCOMPROBANTE = ") + comillas(idComprobante()),
                    rs);
        const bool hay = tieneFilas(rs);
        cierra(base, rs);
        return hay;
    };
    // Unlike subeDesde, this sets the number outright to the maximum plus one, or to 00000001 when
    // nothing is stored.
    const auto siguienteDe = [&](const QString& sql) {
        abreLectura(base, sql, rs);
        if (!tieneFilas(rs) || esNulo(rs, QStringLiteral("ULTIMO")))
            Numero = QStringLiteral("00000001");
        else
            Numero = ceros(vexalon2::gUtiles().TextoANumero(texto(rs, QStringLiteral("ULTIMO"))).toDouble() + 1, 8);
        cierra(base, rs);
    };

    const core::StepsOutcome fin = core::runSteps(
        {[&] {
            QString asiento;
            if (iguales(tc, QStringLiteral("VJ"))) {
                // The number moves only if the proposed one is taken; a free number below the
                // highest stored is left as proposed.
                if (existe("MV_VIAJES"))
                    subeDesde("MV_VIAJES");
            } else if (enLista(tc, {"AJP", "AJN", "VS", "IR", "TR"})) {
                if (existe("V_MV_STOCK"))
                    subeDesde("V_MV_STOCK");
            } else if (ExisteAsientoComprobante(TC, Sucursal, Numero, Letra, asiento, QString(), true, base)) {
                // An accounting entry already carries the proposed identifier, so the number
                // continues from the highest entry of the same type, branch and letter.
                siguienteDe(QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO From MV_ASIENTOS with(nolock) WHERE TC = ") + cod
                            + QStringLiteral(" AND SUCURSAL= ") + comillas(Sucursal) + QStringLiteral(" AND LETRA = ")
                            + comillas(Letra));
                // CBFP must also clear the documents in V_MV_CPTE, so the number just obtained is
                // raised again if needed.
                if (iguales(tc, QStringLiteral("CBFP")))
                    subeDesde("V_MV_CPTE");
            } else if (iguales(tc, QStringLiteral("OC"))) {
                // The query leaves 99999999 out of the maximum, since one more would no longer fit
                // in eight digits.
                if (existe("C_MV_CPTE"))
                    siguienteDe(QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO From C_MV_CPTE  with(nolock) WHERE TC = ") + cod
                                + QStringLiteral(" AND SUCURSAL = ") + comillas(Sucursal)
                                + QStringLiteral(" AND NUMERO < '99999999' AND LETRA = ") + comillas(Letra)
                                + QStringLiteral(" "));
            } else if (!enLista(tc, {"OPG", "PG", "FC", "NC", "ND", "NP", "GF", "PR", "RM", "TK", "TKFC", "FP", "EEFC",
                                     "EEND", "EENC", "SI", "TRP"})) {
                // Reached only when no accounting entry was found and the type is in none of the
                // lists above. It just records the fact; reserva does the deleting once the number
                // is taken.
                p.borraControl = true;
            }
        }},
        dialogo(base, rutina));
    cierra(base, rs);
    if (fin == core::StepsOutcome::Left)
        p.resultado = Eleccion::Error;
    return p;
}

} // namespace

// Offers the bare choice, with no alias and no check against stored documents, and is the one
// entry that applies the expiry date and returns the end of the range.
Eleccion Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                          bool& Modificanumeracion, const QString& Fecha, const QString& UNegocio,
                                          QString& NroHasta, db::DB_Dll& base) {
    return eligeTalonario(TC, Sucursal, Numero, Letra, Modificanumeracion, Fecha, UNegocio, NroHasta, base).resultado;
}

// Proposes without reserving: two workstations can receive the same number until one of them takes
// it. TextoAux has no effect.
Eleccion Obtener_Nro_Comprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                 bool& Modificanumeracion, bool ControlaNumero, const QString& /*TextoAux*/,
                                 const QString& UNegocio, bool SinAlias, db::DB_Dll& base) {
    return propone(TC, Sucursal, Numero, Letra, Modificanumeracion, ControlaNumero, UNegocio, SinAlias, base).resultado;
}

namespace {

// 1 the number was taken, 0 another workstation took it first, -1 the
// statement failed (the user was told).
int tomaNumero(const QString& codigoLibro, qint16 talonario, const QString& letra, qint64 numero, db::DB_Dll& base) {
    // The column name is built from the letter letraPermitida returns; with none, or with a number
    // below 1, no statement is run.
    const QString L = letraPermitida(letra);
    if (L.isEmpty() || numero < 1)
        return 0;
    const QString col = L + QStringLiteral("_ULTIMO_NRO");
    // Test and change happen in one statement. Taking 125 writes 126 only while the column is null
    // or at most 125; if another workstation has already written 126, no row matches and the
    // result is 0. Jumps are allowed, so a column at 118 can go straight to 126.
    QString sql = QStringLiteral("UPDATE V_TA_CPTE SET ") + col + QStringLiteral(" = ") + QString::number(numero + 1)
                  + QStringLiteral(", FECHAHORA_MODIFICACION = GETDATE() WHERE CODIGO = ")
                  + comillas(codigo(codigoLibro, 4)) + QStringLiteral(" AND TALONARIO = ") + QString::number(talonario)
                  + QStringLiteral(" AND (") + col + QStringLiteral(" IS NULL OR ") + col + QStringLiteral(" <= ")
                  + QString::number(numero) + QStringLiteral(")");
    long cambiadas = 0;
    if (!base.EjecutaConsultaSQL(sql, &cambiadas))
        return -1;
    return cambiadas == 1 ? 1 : 0;
}

} // namespace

// Gives false both for a number already taken and for a failed statement; reserva calls tomaNumero
// directly because it must tell them apart.
bool TomaNroTalonario(const QString& codigoLibro, qint16 talonario, const QString& letra, qint64 numero,
                      db::DB_Dll& base) {
    return tomaNumero(codigoLibro, talonario, letra, numero, base) == 1;
}

// The caller's variables are written only on success, so after a failure they still hold the
// presets. The locks taken here last only as long as the caller's transaction.
Eleccion detalle::reserva(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                          bool& Modificanumeracion, const QString& UNegocio, bool SinAlias, db::DB_Dll& base,
                          int intentos, const Ajuste& ajuste) {
    // Each attempt starts again from these presets, because a proposal overwrites its branch and
    // letter.
    const QString sucursalPedida = Sucursal, letraPedida = Letra;
    // Documents of one type and identifier may come from any of the type's
    // books (a book per business unit, say, all of one branch): the stored
    // documents tell which numbers are taken only once their writers have
    // committed. So every book of the type is held, inside the caller's
    // transaction, before the proposal is checked against them: another
    // workstation taking a number of the type meanwhile waits for this one's
    // commit and then sees its documents.
    if (!TC.isEmpty()) {
        // Resolved the same way as in propone, so the rows held are those of the books the
        // proposal will read.
        const QString libro = SinAlias ? TC : ObtieneTcNumeracion(TC, base);
        // Assigning the column to itself changes no data but takes the write locks; without an
        // open transaction they would end with the statement.
        if (!base.EjecutaConsultaSQL(QStringLiteral("UPDATE V_TA_CPTE SET TALONARIO = TALONARIO WHERE CODIGO = ")
                                     + comillas(codigo(vb::Trim(libro), 4))))
            return Eleccion::Error;
    }
    // With intentos below 1 nothing is tried and the result is Conflicto.
    for (int i = 0; i < intentos; ++i) {
        QString suc = sucursalPedida, num, letra = letraPedida;
        bool modifica = Modificanumeracion;
        const Propuesta p = propone(TC, suc, num, letra, modifica, true, UNegocio, SinAlias, base);
        // Only a number lost to another workstation is worth another attempt; these results are
        // returned at once.
        if (p.resultado != Eleccion::Elegido)
            return p.resultado;
        // Runs before the number is read back for the range test and the update. An empty ajuste
        // is skipped, and a false from it ends the reservation before anything is taken.
        if (ajuste && !ajuste(suc, num, letra))
            return Eleccion::Error;
        const qint64 n = qint64(vexalon2::gUtiles().TextoANumero(num).toDouble());
        // Raised past the documents stored, a number may fall beyond the
        // book's range: the book has no number left, as when it stands at
        // its last one.
        if (double(n) > p.hasta) {
            // The end itself is still valid: with a range up to 500, number 500 goes on and 501
            // stops here.
            avisaTalonariosUtilizados(p.codigoLibro);
            return Eleccion::Agotados;
        }
        // Uses the book, type and letter recorded in the proposal, since those name the row and
        // the column the number came from.
        const int tomado = tomaNumero(p.codigoLibro, p.talonario, p.letra, n, base);
        if (tomado < 0)
            return Eleccion::Error;
        // Another workstation advanced the book first; the next turn reads it again and gets a new
        // proposal.
        if (tomado == 0)
            continue;
        Sucursal = suc;
        Numero = num;
        Letra = letra;
        Modificanumeracion = modifica;
        gTalonario = p.talonario;
        if (p.borraControl) {
            // Control rows are found by the document's own type, not by the type whose books were
            // read, and only for the number just taken.
            QString sql = QStringLiteral("DELETE V_MV_CTROL_CPTE WHERE TC = ") + comillas(codigo(TC, 4))
                          + QStringLiteral(" AND SUCURSAL = ") + comillas(Sucursal) + QStringLiteral(" AND NUMERO = ")
                          + comillas(Numero) + QStringLiteral(" AND LETRA = ") + comillas(Letra);
            base.EjecutaConsultaSQL(sql);
        }
        return Eleccion::Elegido;
    }
    // Every attempt found its number already taken.
    return Eleccion::Conflicto;
}

Eleccion ReservaNroComprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                               bool& Modificanumeracion, const QString& UNegocio, bool SinAlias, db::DB_Dll& base,
                               int intentos) {
    return reserva(TC, Sucursal, Numero, Letra, Modificanumeracion, UNegocio, SinAlias, base, intentos, {});
}

bool esProgramaMovimientosStock() {
    return iguales(app::nombrePrograma(), QString::fromLatin1(kProgramaMovimientosStock));
}

} // namespace numbering
