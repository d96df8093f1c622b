/*
 * Checks price-list scripts, stores the accepted ones and picks list files. revisaScriptLista does
 * the checking on tokens alone, without touching the database; ValidaScriptSQL feeds it the schema
 * read by objetosDeLaBase and shows the refusal. GrabaScriptLista runs that check first, then
 * finds the row with sqlScriptLista and overwrites or adds it. The check's outcome travels as a
 * RevisionScript, whose positions refer to the script text exactly as passed in.
 */
#include "counts/listaprecios.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/sql/lexer.h"
#include "platform/ui/uiport.h"

#include <QSet>

namespace counts {

namespace {

// The names are compared without regard to case by the lambda permitido; adding one here opens it
// to both the schema check and the FROM check.
const QStringList& objetosPermitidosLista() {
    static const QStringList o{QStringLiteral("V_MA_PRECIOS"), QStringLiteral("TMP_REPCAR")};
    return o;
}

// Words that start another statement, write, or reach outside the query. A
// script is one SELECT, so any of them outside a text means it is not.
const QSet<QString>& comandosNoPermitidosLista() {
    // Entries must be in upper case: the lookup is case-sensitive and the script's words are
    // upper-cased before it.
    static const QSet<QString> c{
        QStringLiteral("TRUNCATE"), QStringLiteral("DELETE"),   QStringLiteral("DROP"),      QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),   QStringLiteral("MERGE"),    QStringLiteral("INTO"),      QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),    QStringLiteral("EXEC"),     QStringLiteral("EXECUTE"),   QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("DENY"),     QStringLiteral("DECLARE"),   QStringLiteral("SET"),
        QStringLiteral("USE"),      QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),    QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVE"),     QStringLiteral("BACKUP"),   QStringLiteral("RESTORE"),   QStringLiteral("DBCC"),
        QStringLiteral("KILL"),     QStringLiteral("SHUTDOWN"), QStringLiteral("WAITFOR"),   QStringLiteral("BULK"),
        QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"), QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("OPENXML"),  QStringLiteral("RECONFIGURE"), QStringLiteral("GO"),     QStringLiteral("PRAGMA"),
        QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),   QStringLiteral("COPY"),      QStringLiteral("VACUUM"),
        QStringLiteral("CALL"),     QStringLiteral("DO"),       QStringLiteral("LOCK"),      QStringLiteral("FOR"),
    };
    return c;
}

RevisionScript rechazoScript(const QString& mensaje, int inicio, int largo) {
    RevisionScript r;
    r.valido = false;
    r.mensaje = mensaje;
    r.inicio = inicio;
    r.largo = largo;
    return r;
}

// An object whose type is not exactly VIEW, in any case, is told as a table, and so is one whose
// type is unknown and passed empty.
RevisionScript rechazoObjetoScript(const QString& nombre, const QString& tipo, int inicio, int largo) {
    if (tipo.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0)
        return rechazoScript(QStringLiteral("No está permitido hacer referencia a la vista ") + nombre.toUpper() +
                                 QStringLiteral(" !!!"),
                             inicio, largo);
    return rechazoScript(QStringLiteral("No está permitido hacer referencia a la tabla ") + nombre.toUpper() +
                             QStringLiteral("!!!"),
                         inicio, largo);
}

} // namespace

RevisionScript revisaScriptLista(const QString& sql, const std::vector<ObjetoBase>& objetos) {
    namespace lex = sql::lex;
    const QString noConsulta = QStringLiteral("El script debe ser una única consulta SELECT.");
    std::vector<lex::Token> tokens;
    try {
        // Dropping blanks and comments lets the later steps look at neighbouring tokens directly,
        // so "dbo . V_MA_PRECIOS" reads like "dbo.V_MA_PRECIOS". The tokens keep their positions
        // in the original text, which the refusals need for the selection.
        for (const lex::Token& t : lex::tokenize(sql))
            if (t.kind != lex::Kind::Space && t.kind != lex::Kind::Comment)
                tokens.push_back(t);
    } catch (const lex::Unterminated&) {
        // The whole script is marked, from 0 to its full length, as no single token can be pointed
        // at.
        return rechazoScript(noConsulta + QStringLiteral(" Hay un texto, nombre o comentario sin cerrar."), 0,
                             int(sql.size()));
    }
    // One trailing semicolon ends the statement; any other one starts a second.
    while (!tokens.empty() && tokens.back().kind == lex::Kind::Semicolon)
        tokens.pop_back();
    // The emptiness test must come first, because front() on an empty vector is undefined. A
    // script of blanks, comments or semicolons alone ends here with an empty selection at 0.
    if (tokens.empty() || !lex::isWord(sql, tokens.front(), QLatin1StringView("SELECT")))
        return rechazoScript(noConsulta, tokens.empty() ? 0 : tokens.front().pos,
                             tokens.empty() ? 0 : tokens.front().len);

    // Commands, before objects.
    for (const lex::Token& t : tokens) {
        // The trailing semicolons are gone by now, so one found here has something after it.
        if (t.kind == lex::Kind::Semicolon)
            return rechazoScript(noConsulta, t.pos, t.len);
        // Only Word tokens are tested, so a text literal that contains "delete" does not refuse
        // the script.
        if (t.kind != lex::Kind::Word)
            continue;
        const QString palabra = lex::identifier(sql, t).toUpper();
        if (comandosNoPermitidosLista().contains(palabra))
            return rechazoScript(QStringLiteral("No está permitido usar el comando ") + palabra + QStringLiteral("!!!"),
                                 t.pos, t.len);
    }

    // Every name the script uses, compared whole: a name of the database
    // other than the two allowed ones refuses it.
    auto permitido = [](const QString& nombre) {
        // Whole names are compared, so V_MA_PRECIOS2 does not pass for V_MA_PRECIOS.
        for (const QString& p : objetosPermitidosLista())
            if (p.compare(nombre, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The outer loop follows the schema's order, so with several foreign names the one listed
    // first is reported, at its first use in the script. A column or alias spelled like a table
    // counts as a use too.
    for (const ObjetoBase& o : objetos) {
        if (permitido(o.first.trimmed()))
            continue;
        for (const lex::Token& t : tokens)
            if ((t.kind == lex::Kind::Word || t.kind == lex::Kind::Name) &&
                lex::identifier(sql, t).compare(o.first.trimmed(), Qt::CaseInsensitive) == 0)
                return rechazoObjetoScript(o.first.trimmed(), o.second.trimmed(), t.pos, t.len);
    }

    // What the query reads from (after FROM, JOIN and the commas of a FROM
    // list) must be one of the two allowed objects, also when the database
    // does not list it (system catalogues, other schemas).
    static const QSet<QString> finDeFrom{QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                         QStringLiteral("HAVING"), QStringLiteral("UNION"), QStringLiteral("EXCEPT"),
                                         QStringLiteral("INTERSECT"), QStringLiteral("ON")};
    // Two flags drive the walk: enFrom says a comma separates sources, esperaObjeto that the next
    // token must be one. In "FROM V_MA_PRECIOS p, TMP_REPCAR", FROM sets both, V_MA_PRECIOS clears
    // esperaObjeto, p is passed over, and the comma sets it again for TMP_REPCAR.
    bool enFrom = false;
    bool esperaObjeto = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const lex::Token& t = tokens[i];
        const QString palabra = t.kind == lex::Kind::Word ? lex::identifier(sql, t).toUpper() : QString();
        if (esperaObjeto) {
            esperaObjeto = false;
            if (t.kind == lex::Kind::LParen)
                continue;   // a sub-query: its own FROM is checked in turn
            if (t.kind != lex::Kind::Word && t.kind != lex::Kind::Name)
                return rechazoScript(noConsulta, t.pos, t.len);
            // A dotted name: its last part names the object.
            size_t ultimo = i;
            // Each further part takes two tokens, a dot and a name: "dbo.V_MA_PRECIOS" ends at i +
            // 2, "otra.dbo.V_MA_PRECIOS" at i + 4, which the prefix rule below refuses although
            // its last part is allowed.
            while (ultimo + 2 < tokens.size() && tokens[ultimo + 1].kind == lex::Kind::Dot &&
                   (tokens[ultimo + 2].kind == lex::Kind::Word || tokens[ultimo + 2].kind == lex::Kind::Name))
                ultimo += 2;
            // Only the database's own objects: "dbo." is the one prefix allowed.
            const QString nombre = lex::identifier(sql, tokens[ultimo]);
            const bool prefijoPropio =
                ultimo == i || (ultimo == i + 2 && lex::identifier(sql, t).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
            // An allowed name followed by a parenthesis is refused as well. The selection spans
            // the whole dotted name: "dbo.CLIENTES" at 14 has its last part at 18 with length 8,
            // so 18 + 8 - 14 = 12.
            if (!prefijoPropio || !permitido(nombre) ||
                (ultimo + 1 < tokens.size() && tokens[ultimo + 1].kind == lex::Kind::LParen))
                return rechazoObjetoScript(nombre, QString(), t.pos, tokens[ultimo].pos + tokens[ultimo].len - t.pos);
            // Jumps to the last part of the name; the loop then goes on with whatever follows it,
            // such as an alias.
            i = ultimo;
            continue;
        }
        if (palabra == QLatin1String("FROM") || palabra == QLatin1String("JOIN") || palabra == QLatin1String("APPLY")) {
            enFrom = true;
            esperaObjeto = true;
        } else if (enFrom && t.kind == lex::Kind::Comma) {
            // Commas between selected columns do not get here, since enFrom is still false before
            // the first FROM.
            esperaObjeto = true;
        } else if (finDeFrom.contains(palabra) || t.kind == lex::Kind::RParen) {
            // ON ends the list so that commas in a join condition are not taken for sources; a
            // following JOIN sets the flag again.
            enFrom = false;
        }
    }
    // The script stops right after FROM, JOIN, APPLY or a comma, so the empty selection puts the
    // cursor at its end.
    if (esperaObjeto)
        return rechazoScript(noConsulta, int(sql.size()), 0);
    return {};
}

std::vector<ObjetoBase> objetosDeLaBase() {
    std::vector<ObjetoBase> r;
    ado::Recordset rs = db::gBaseDatos().gCnn.OpenSchema(ado::adSchemaTables);
    // The state is tested before Eof, so a rowset that is not open gives an empty list.
    while (rs.State() == ado::adStateOpen && !rs.Eof()) {
        r.emplace_back(rs.Fields(QStringLiteral("TABLE_NAME")).Value().text(),
                       rs.Fields(QStringLiteral("TABLE_TYPE")).Value().text());
        rs.MoveNext();
    }
    db::gBaseDatos().CierraRecordset(rs);
    return r;
}

bool ValidaScriptSQL(const QString& sql, RevisionScript* revision) {
    const RevisionScript r = revisaScriptLista(sql, objetosDeLaBase());
    // Filled for an accepted script too, so the caller never reads an old refusal from it.
    if (revision)
        *revision = r;
    if (!r.valido)
        ui::msgBox(r.mensaje, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("ATENCIÓN"));
    return r.valido;
}

QString sqlScriptLista(const QString& idLista, const QString& tipo) {
    // Both values go in through one arg call, so a "%2" inside the list's code is not replaced in
    // turn. The code must already be in its stored form, as GrabaScriptLista passes it.
    return QStringLiteral("SELECT * FROM V_TA_SCRIPT WHERE IDLISTA = %1 AND TIPO = %2 AND MARCA = 'LP'")
        .arg(db::quoteText(idLista), db::quoteText(tipo));
}

bool GrabaScriptLista(const QString& idLista, const QString& tipo, const QString& sql) {
    db::DB_Dll& base = db::gBaseDatos();
    // Starts false and is set only by the check, so a check that raised leaves the later steps
    // with nothing to do. These variables live outside the steps because one step hands its result
    // to the next.
    bool valido = false;
    QString codigo;
    ado::Recordset rs;
    const core::StepsOutcome fin = core::runSteps(
        {
            [&] { valido = ValidaScriptSQL(sql); },
            [&] {
                // A refused script raises nothing, so each later step has to test for it itself.
                if (!valido)
                    return;
                codigo = vexalon2::Utiles().CompletaCodigo(idLista, 4);
                QString consulta = sqlScriptLista(codigo, tipo);
                base.AbrirRecordset(consulta, rs, nullptr, 2, 3, -1, true);
                // A recordset left closed without an error is turned into one here, so it reaches
                // the error dialog before the next step uses the recordset.
                if (rs.State() != ado::adStateOpen)
                    throw core::VbError(3704, QStringLiteral("No se pudo leer la tabla de scripts."),
                                        QStringLiteral("GrabaScriptLista"));
            },
            [&] {
                if (!valido)
                    return;
                // Without a row a new one is begun; otherwise the fields below overwrite the
                // current row. PassWord and Usuario are emptied in both cases.
                if (rs.Eof())
                    rs.AddNew();
                rs.Fields(QStringLiteral("idLista")).setValue(codigo);
                rs.Fields(QStringLiteral("PassWord")).setValue(QString());
                rs.Fields(QStringLiteral("sql")).setValue(sql.trimmed());
                rs.Fields(QStringLiteral("Tipo")).setValue(tipo);
                rs.Fields(QStringLiteral("Usuario")).setValue(QString());
                rs.Fields(QStringLiteral("MARCA")).setValue(QStringLiteral("LP"));
                rs.Update();
            },
        },
        [](const core::VbError& e) { return vexalon2::Utiles().MuestraError(e); });
    base.CierraRecordset(rs);
    // Completed steps alone do not mean a stored row, since they also complete when the script was
    // refused.
    if (fin != core::StepsOutcome::Completed || !valido)
        return false;
    ui::msgBox(QStringLiteral("\nLa configuración ha sido guardada."), ui::Buttons::OK, ui::Icon::Information,
               QStringLiteral("Aviso al operador!"));
    return true;
}

// The filter only serves the dialog: the chosen path is returned as given, without opening the
// file.
QString SeleccionaArchivoLista(const QString& actual) {
    ui::FileRequest pedido;
    pedido.filter = QString::fromLatin1(kFiltroArchivoLista);
    const QString elegido = ui::port().openFile(pedido);
    return elegido.isEmpty() ? actual : elegido;
}

} // namespace counts
