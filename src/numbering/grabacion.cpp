// The validation of a number against its book and the recording of a used number.
#include "numbering/comun.h"
#include "numbering/numeracion.h"

#include "app/texto.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QDate>

#include <cmath>

namespace numbering {

using namespace detalle;

namespace {

// Whatever the column holds, the time of day is dropped, so two dates compare by whole days.
QDate fechaDe(const vb::Value& v) { return v.isDate() ? v.rawDate().date() : v.toDate().date(); }

QString comoNumero(double n) { return vb::Value(n).text(); }

} // namespace

// Decides in two ways. A type marked external is judged by its letter and type code alone; any
// other type is looked up in the books of its branch, where the match is left in gTalonario, and
// that one book is then read again for its due date and range. There is no error dialog here, so a
// database error passes straight to the caller. Letra may change even when the answer is false.
bool ValidaNroComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, QString& Letra,
                          QString& Mensaje, const QString& Fecha, db::DB_Dll& base) {
    const QString cod = codigo(TC, 4);
    const double nro = vb::Val(Numero);
    // Val reads the leading number of the text, so "00000123" gives 123 and a text without digits
    // gives 0, which fails unless a later branch accepts the document regardless of its number.
    const bool semilla = nro > 0;
    bool resultado = semilla;

    // This has to come before any query: the letter is joined to column names such as L_NRO_DESDE,
    // so a letter outside the list must not get further. gTalonario is untouched on this return.
    if (!vb::Trim(Letra).isEmpty() && letraPermitida(Letra).isEmpty()) {
        Mensaje = QStringLiteral(" La letra Informada no es Valida, la misma debe ser ") + QString::fromLatin1(kLetrasPermitidas);
        return false;
    }
    if (vb::Trim(Letra).isEmpty())
        Letra = QStringLiteral("X");
    const QString L = letraPermitida(Letra);

    const QString externoTipo = base.DatosTabla(QStringLiteral("V_TA_CPTE"), vb::Trim(TC), QStringLiteral("EXTERNO"),
                                                QStringLiteral("CODIGO"), 8, QString(), true, false)
                                    .text();
    const bool externo = !externoTipo.isEmpty() && app::TextoABooleano(externoTipo, true);
    if (externo) {
        // This replaces the test on the number: an external document passes whatever its number,
        // even 0, except for the types FCC, NDC and NCC with letter R or X.
        resultado = !((iguales(L, QStringLiteral("R")) || iguales(L, QStringLiteral("X")))
                      && vexalon2::gUtiles().EstaEnLista(vb::Trim(TC), {QStringLiteral("FCC"), QStringLiteral("NDC"),
                                                                          QStringLiteral("NCC")}));
    } else {
        ado::Recordset rs;
        bool marcaExterno = false;
        // The branch goes into the condition as a number, so "0001" finds a book whose default
        // branch is 1. The order by TALONARIO matters because the loop below keeps the last match.
        abreLectura(base,
                    QStringLiteral("Select * from v_ta_cpte  with(nolock)  where codigo = ") + comillas(cod)
                        + QStringLiteral(" and ") + L + QStringLiteral("_SUC_DEFAULT = ")
                        + db::sqlNumberText(vexalon2::gUtiles().TextoANumero(Sucursal).toDouble())
                        + QStringLiteral(" ORDER BY TALONARIO"),
                    rs);
        const QString desdeCampo = L + QStringLiteral("_NRO_DESDE");
        const QString hastaCampo = L + QStringLiteral("_NRO_HASTA");
        // A match does not end the loop, so when ranges overlap the highest TALONARIO wins. An
        // external or free-numbering book does end it, before gTalonario is set from that row. If
        // no range holds the number, gTalonario keeps the value it had, and the read after the
        // loop checks the number against that book.
        for (; !rs.Eof(); rs.MoveNext()) {
            marcaExterno = !esNulo(rs, QStringLiteral("Externo"))
                           && app::TextoABooleano(texto(rs, QStringLiteral("Externo")), true);
            // A book counts as free numbering when its flag is set and both bounds of this letter
            // are 0; with the flag set but a range of 1 to 500, the range still applies.
            const bool libre = app::TextoABooleano(texto(rs, QStringLiteral("Modificanumeracion")), true)
                               && numero(rs, desdeCampo) == 0 && numero(rs, hastaCampo) == 0;
            if (marcaExterno || libre)
                break;
            // Both ends belong to the range: with 1 to 500, the numbers 1 and 500 match and 501
            // does not.
            if (numero(rs, desdeCampo) <= nro && nro <= numero(rs, hastaCampo))
                gTalonario = qint16(std::llround(numero(rs, QStringLiteral("Talonario"))));
        }
        cierra(base, rs);

        // The shared value is read once, so the query and the messages name the same book even if
        // another thread changes gTalonario meanwhile.
        const QString libro = QString::number(gTalonario.load());
        abreLectura(base,
                    QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") + comillas(cod)
                        + QStringLiteral(" and Talonario = ") + libro,
                    rs);
        if (rs.Eof()) {
            Mensaje = QStringLiteral("Debe configurar la numeracioN de Comprobantes");
            // marcaExterno is true here only if the loop stopped at an external book, since a row
            // without the mark sets it back to false.
            resultado = false;
        } else if (marcaExterno
                   || (app::TextoABooleano(texto(rs, QStringLiteral("Modificanumeracion")), true)
                       && numero(rs, desdeCampo) == 0 && numero(rs, hastaCampo) == 0)) {
            // A free or external book has no range to respect, so even a number of 0 is accepted
            // here.
            resultado = true;
        } else {
            resultado = semilla;
            const QString vence = texto(rs, QStringLiteral("Vence") + L);
            // A blank document date or a blank due date skips the expiry test.
            // Grabar_Nro_Comprobante relies on this by passing a blank date.
            if (!Fecha.isEmpty() && !vence.isEmpty()) {
                const auto fecha = db::readDateText(Fecha);
                // The due day itself is still valid: with a due date of 30 June, a document of 30
                // June passes and one of 1 July is refused.
                if (fecha && fechaDe(rs.Fields(QStringLiteral("Vence") + L).Value()) < fecha->date()) {
                    resultado = false;
                    Mensaje = QStringLiteral("El rango de numeracion del comprobante ") + TC + QStringLiteral(" Control nro: ")
                              + libro
                              + QStringLiteral(" se encuenta vencida...! Debe dar de alta un nuevo talonario para el comprobante ")
                              + TC;
                }
            }
            // Both range tests run only while the result is still true, so an expired book is
            // reported as expired and not also as out of range. With a range of 100 to 200, 99
            // stops here and 201 at the next test.
            if (resultado && nro < numero(rs, desdeCampo)) {
                resultado = false;
                Mensaje += QStringLiteral("\rEl Nomero de comprobante (") + comoNumero(nro)
                           + QStringLiteral(") no respeta el parametro NRO DESDE del comprobante (")
                           + texto(rs, desdeCampo) + QStringLiteral(") , Nro de Control: ") + libro;
            }
            if (resultado && nro > numero(rs, hastaCampo)) {
                resultado = false;
                Mensaje += QStringLiteral("\rEl Nomero de comprobante (") + comoNumero(nro)
                           + QStringLiteral(") no respeta el parametro NRO HASTA del comprobante (")
                           + texto(rs, hastaCampo) + QStringLiteral(") , Nro de Control: ") + libro;
            }
            Mensaje += QStringLiteral("\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
        }
        cierra(base, rs);
    }
    // The closing hint above is added for numbers that passed as well, so this clear is what
    // leaves an accepted number without a message.
    if (resultado)
        Mensaje.clear();
    return resultado;
}

// Works as a chain of steps that share `rs`, `r` and `hecho`. The first ones resolve the alias,
// the book, the letter and the number; the next ones try V_TA_CPTE and then TA_Comprobantes; the
// last explains why neither had the book. Once `hecho` is set the outcome in `r` is settled, and
// the steps after it return at once, so a new step must test it too.
Grabacion Grabar_Nro_Comprobante(const QString& TC, const QString& Sistema, const QString& Sucursal,
                                 const QString& Numero, QString& Letra, bool GeneraSQL, QString& SentenciaSQL,
                                 bool ControlaCpte, bool NoActualiza, db::DB_Dll& base) {
    const QString rutina = QStringLiteral("Grabar_Nro_Comprobante");
    QString tcAlias = TC;
    QString cod;
    QString L;
    qint64 n = 0;
    QString libro;
    // Stands as the answer when no later step finds a book or settles something else.
    Grabacion r = Grabacion::SinLibro;
    bool hecho = false;
    ado::Recordset rs;

    // The control row that keeps the used number, added to the statement text.
    const auto control = [&](const QString& sistema) {
        // The type is compared after the alias is applied, so a type whose alias is OC gets its
        // control row too.
        if (!(iguales(sistema, QStringLiteral("Contable")) || ControlaCpte || iguales(vb::Trim(tcAlias), QStringLiteral("OC"))))
            return;
        // Numero is the next number, so the row takes n - 1, the one just used: with 124 it stores
        // "00000123", next to the branch padded to four digits.
        SentenciaSQL += QStringLiteral("\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES (") + comillas(cod)
                        + QStringLiteral(",") + comillas(ceros(vexalon2::gUtiles().TextoANumero(Sucursal).toDouble(), 4))
                        + QStringLiteral(",") + comillas(ceros(double(n - 1), 8)) + QStringLiteral(",") + comillas(L)
                        + QStringLiteral(")\r\n");
        // Replaces even YaAlDia: the book may need no UPDATE, but the text now has a statement the
        // caller must run.
        r = Grabacion::Texto;
    };
    // Compares as numbers, so "0001" and 1 are the same branch. On a mismatch it settles the
    // outcome itself, and the calling step just returns.
    const auto mismaSucursal = [&] {
        if (vexalon2::gUtiles().TextoADoble(Sucursal) != numero(rs, L + QStringLiteral("_SUC_DEFAULT"))) {
            r = Grabacion::OtraSucursal;
            hecho = true;
            return false;
        }
        return true;
    };
    const auto ejecuta = [&](QString sql) {
        long cambiadas = 0;
        const bool corrio = base.EjecutaConsultaSQL(sql, &cambiadas);
        // A statement that ran without changing exactly one row is kept apart from a failure: its
        // condition no longer held when it reached the row.
        r = !corrio ? Grabacion::Error : cambiadas == 1 ? Grabacion::Grabado : Grabacion::SinCambios;
    };

    const core::StepsOutcome fin = core::runSteps(
        {
            [&] {
                tcAlias = ObtieneTcNumeracion(TC, base);
                cod = codigo(tcAlias, 4);
            },
            [&] {
                QString mensaje;
                // The answer and the message are dropped on purpose of the call's side effects:
                // gTalonario moves to the matching book and a blank letter becomes "X". A false
                // answer is no refusal here. After the last number of a range of 1 to 500 is used,
                // Numero is 501, no range holds it, and gTalonario stays at the book chosen
                // before.
                ValidaNroComprobante(tcAlias, Sucursal, Numero, Letra, mensaje, QString(), base);
            },
            [&] {
                if (vb::Trim(Letra).isEmpty())
                    Letra = QStringLiteral("X");
                L = letraPermitida(Letra);
                const vb::Currency valor = vexalon2::gUtiles().TextoANumero(Numero);
                n = qint64(valor.toDouble());
                libro = QString::number(gTalonario.load());
                if (L.isEmpty()) {
                    r = Grabacion::LetraInvalida;
                    hecho = true;
                } else if (n < 1 || valor != vb::Currency::fromInt(n)) {
                    r = Grabacion::NumeroInvalido;
                    hecho = true;
                }
            },
            [&] {
                if (hecho)
                    return;
                abreLectura(base,
                            QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") + comillas(cod)
                                + QStringLiteral(" AND TALONARIO =") + libro,
                            rs);
                // Leaves `hecho` false, which is what sends the work on to TA_Comprobantes; that
                // step closes this recordset before opening its own.
                if (rs.Eof())
                    return;
                hecho = true;
                if (!mismaSucursal())
                    return;
                const QString col = L + QStringLiteral("_ULTIMO_NRO");
                // True when the book is empty or holds less than n. For n = 121, a book at 120
                // gives 121 > 121, false, so it moves; a book at 121 gives 122 > 121, so it is
                // already up to date.
                const bool adelante = esNulo(rs, col) || !(numero(rs, col) + 1 > double(n));
                const QString sistema = texto(rs, QStringLiteral("Sistema"));
                if (GeneraSQL) {
                    // This also stands when NoActualiza holds the UPDATE back. SentenciaSQL then
                    // keeps the caller's text, and a control row is appended to it.
                    r = Grabacion::YaAlDia;
                    if (adelante && !NoActualiza) {
                        // The script may run after another workstation moved
                        // the book further: it must not move it back.
                        SentenciaSQL = QStringLiteral(" UPDATE V_TA_CPTE SET ") + col + QStringLiteral(" = ")
                                       + QString::number(n) + QStringLiteral(" WHERE CODIGO = ") + comillas(cod)
                                       + QStringLiteral(" AND TALONARIO=") + libro + QStringLiteral(" AND (") + col
                                       + QStringLiteral(" IS NULL OR ") + col + QStringLiteral(" < ") + QString::number(n)
                                       + QStringLiteral(")");
                        r = Grabacion::Texto;
                    }
                    control(sistema);
                } else if (!adelante) {
                    r = Grabacion::YaAlDia;
                } else {
                    // Forward only, also against a workstation that moved the
                    // book since it was read.
                    ejecuta(QStringLiteral("UPDATE V_TA_CPTE SET ") + col + QStringLiteral(" = ") + QString::number(n)
                            + QStringLiteral(", FECHAHORA_MODIFICACION = GETDATE() WHERE CODIGO = ") + comillas(cod)
                            + QStringLiteral(" AND TALONARIO = ") + libro + QStringLiteral(" AND (") + col
                            + QStringLiteral(" IS NULL OR ") + col + QStringLiteral(" < ") + QString::number(n)
                            + QStringLiteral(")"));
                }
            },
            [&] {
                if (hecho)
                    return;
                cierra(base, rs);
                // Here a book is identified by its system as well. The direct UPDATE reuses this
                // same condition, so it addresses the row that was read.
                const QString dondeLibro = QStringLiteral(" WHERE CODIGO = ") + comillas(cod) + QStringLiteral(" AND SISTEMA = ")
                                           + comillas(vb::Trim(Sistema)) + QStringLiteral(" AND TALONARIO = ") + libro;
                abreLectura(base, QStringLiteral("SELECT * FROM TA_Comprobantes") + dondeLibro, rs);
                if (rs.Eof())
                    return;
                hecho = true;
                if (!mismaSucursal())
                    return;
                const QString col = L + QStringLiteral("_ULTIMO_NRO");
                if (GeneraSQL) {
                    SentenciaSQL = QStringLiteral(" UPDATE TA_Comprobantes SET ") + col + QStringLiteral(" = ")
                                   + QString::number(n) + QStringLiteral(" WHERE CODIGO = ") + comillas(cod)
                                   + QStringLiteral(" AND SISTEMA = ") + comillas(vb::Trim(Sistema))
                                   + QStringLiteral(" AND TALONARIO =") + libro;
                    r = Grabacion::Texto;
                    control(texto(rs, QStringLiteral("Sistema")));
                } else {
                    ejecuta(QStringLiteral("UPDATE TA_Comprobantes SET ") + col + QStringLiteral(" = ") + QString::number(n)
                            + QStringLiteral(", FECHAHORA_MODIFICACION = GETDATE()") + dondeLibro);
                }
            },
            [&] {
                // Reached only when neither table had the book. Reading the type without its
                // TALONARIO separates a type that does not exist, which the user is told about,
                // from one numbered outside; a type found but not external stays at SinLibro
                // without a message.
                if (hecho)
                    return;
                cierra(base, rs);
                abreLectura(base,
                            QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = ") + comillas(cod), rs);
                if (rs.Eof()) {
                    ui::msgBox(QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el comprobante configurado"),
                               ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("ATENCION"));
                    r = Grabacion::SinLibro;
                } else if (app::TextoABooleano(texto(rs, QStringLiteral("Externo")), true)) {
                    // Emptied so that the caller has no statement left to run for a number kept
                    // elsewhere.
                    SentenciaSQL.clear();
                    r = Grabacion::Externo;
                }
            },
        },
        dialogo(base, rutina));
    // Steps that return early leave the recordset open, as does one cut short by an error, so it
    // is closed here for all of them.
    cierra(base, rs);
    // Leaving on an error outranks whatever outcome an earlier step had already noted.
    return fin == core::StepsOutcome::Left ? Grabacion::Error : r;
}

} // namespace numbering
