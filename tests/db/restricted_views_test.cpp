/*
 * Checks how SQL text is rewritten so that users who are not administrators read SS_ views in
 * place of protected tables. Each case gives a statement and the text expected under a context of
 * three flags. SS_TSinonimos swaps names wherever the recognised delimiters enclose them, while
 * rewriteForExecution leaves ordinary statements on the tables and swaps names in scripts that
 * drop and re-create. In both, the @Admin_ marker is removed and the name after it stays as the
 * table.
 */
#include "db/restricted_views.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace db;

namespace {

struct RestrictedViewCase {
    const char* sql;
    const char* expected;
};

// Serves SS_TSinonimos alone, with one context for the whole range; the rewriteForExecution cases
// need their own loop.
void check(const RestrictedViewCase* begin, const RestrictedViewCase* end, const RestrictedViewContext& ctx) {
    for (const RestrictedViewCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->sql);
        EXPECT_EQ(SS_TSinonimos(QString::fromUtf8(c->sql), ctx), QString::fromUtf8(c->expected));
    }
}

// The flags go by position: administrator, confidentiality of the entries, stock program. Each
// constant differs from the one above it in a single flag, so a changed result can be put down to
// that flag.
const RestrictedViewContext kAdmin{true, true, false};
const RestrictedViewContext kUser{false, true, false};
const RestrictedViewContext kUserWithoutConfidentiality{false, false, false};

} // namespace

// The marker is removed whatever its case and whatever the user's rights, since the server knows
// no table by the marked name.
TEST(RestrictedViews, AdministratorsOnlyLoseTheMarker) {
    const RestrictedViewCase cases[] = {
        {"SELECT * FROM MA_CUENTAS with(nolock)", "SELECT * FROM MA_CUENTAS with(nolock)"},
        {"SELECT * FROM @Admin_MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"UPDATE @admin_V_TA_CAJAS SET A = 1", "UPDATE V_TA_CAJAS SET A = 1"},
    };
    check(std::begin(cases), std::end(cases), kAdmin);
}

TEST(RestrictedViews, OtherUsersReadTheViews) {
    // A name is swapped when a blank, "(", "," or, for MA_CUENTAS, "{" stands before it and a
    // blank or "." after it. An equals sign does not count, so "=MA_CUENTAS.IDCUENTA" stays. The
    // view name is written in capitals even for ma_cuentas, and the one for
    // AC_CUENTASDIARIO_CCOSTO gains an underscore, so it cannot be made by just putting SS_ in
    // front.
    const RestrictedViewCase cases[] = {
        {"SELECT * FROM MA_CUENTAS with(nolock)", "SELECT * FROM SS_MA_CUENTAS with(nolock)"},
        {"x ma_cuentas y", "x SS_MA_CUENTAS y"},
        {"C.IDCUENTA = MA_CUENTAS.IDCUENTA", "C.IDCUENTA = SS_MA_CUENTAS.IDCUENTA"},
        {"C.IDCUENTA=MA_CUENTAS.IDCUENTA", "C.IDCUENTA=MA_CUENTAS.IDCUENTA"},
        {"IN (MA_CUENTAS x", "IN (SS_MA_CUENTAS x"},
        {"(MA_CUENTAS.A", "(SS_MA_CUENTAS.A"},
        {"A,MA_CUENTAS.B", "A,SS_MA_CUENTAS.B"},
        {"{MA_CUENTAS.B", "{SS_MA_CUENTAS.B"},
        {"{V_TA_CAJAS.B", "{V_TA_CAJAS.B"},   // the brace form is the accounts table's alone
        {"x V_TA_DEPOSITO y", "x SS_V_TA_DEPOSITO y"},
        {"x V_TA_FAMILIAS.A", "x SS_V_TA_FAMILIAS.A"},
        {"(v_ta_cajas y", "(SS_V_TA_CAJAS y"},
        {"x AC_CUENTASDIARIO y", "x SS_AC_CUENTASDIARIO y"},
        {"x AC_CUENTASDIARIO_CCOSTO y", "x SS_AC_CUENTAS_DIARIO_CCOSTO y"},
        {"x MV_ASIENTOS y", "x SS_MV_ASIENTOS y"},
        {"SELECT * FROM @ADMIN_MV_ASIENTOS", "SELECT * FROM MV_ASIENTOS"},
        {"FROM @Admin_MA_CUENTAS A, MA_CUENTAS B", "FROM MA_CUENTAS A, SS_MA_CUENTAS B"},
        // Names not between the recognised delimiters stay.
        {"SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"FROM MA_CUENTAS, X", "FROM MA_CUENTAS, X"},
        {"IN (SELECT A FROM MA_CUENTAS)", "IN (SELECT A FROM MA_CUENTAS)"},
        {"FROM\nMA_CUENTAS x", "FROM\nMA_CUENTAS x"},
        {"FROM\tMA_CUENTAS x", "FROM\tMA_CUENTAS x"},
        {"FROM MA_CUENTAS\nWHERE", "FROM MA_CUENTAS\nWHERE"},
        {"FROM MA_CUENTASX x", "FROM MA_CUENTASX x"},
    };
    check(std::begin(cases), std::end(cases), kUser);
}

// An owner written before a protected table does not let its rows through:
// the name after it is recognised as the bare name would be.
TEST(RestrictedViews, OwnerPrefixedNamesReadTheViews) {
    // The opening delimiter is looked for before the whole owner chain, not before the table name,
    // which is why "=dbo.MA_CUENTAS" stays. The chain may be bracketed, hold a database name or
    // have an empty owner, and is copied as written. In "dbo.MA_CUENTAS dbo.MA_CUENTAS.A" a single
    // blank closes the first name and opens the second, so matching the first must not use it up.
    const RestrictedViewCase user[] = {
        {"FROM dbo.MA_CUENTAS x", "FROM dbo.SS_MA_CUENTAS x"},
        {"FROM dbo.V_TA_FAMILIAS b Where x", "FROM dbo.SS_V_TA_FAMILIAS b Where x"},
        {"x DBO.v_ta_deposito y", "x DBO.SS_V_TA_DEPOSITO y"},
        {"(dbo.MV_ASIENTOS.A", "(dbo.SS_MV_ASIENTOS.A"},
        {"A,dbo.V_TA_CAJAS.B", "A,dbo.SS_V_TA_CAJAS.B"},
        {"x dbo.AC_CUENTASDIARIO y", "x dbo.SS_AC_CUENTASDIARIO y"},
        {"x dbo.AC_CUENTASDIARIO_CCOSTO y", "x dbo.SS_AC_CUENTAS_DIARIO_CCOSTO y"},
        {"{dbo.MA_CUENTAS.B", "{dbo.SS_MA_CUENTAS.B"},
        {"x [dbo].MA_CUENTAS y", "x [dbo].SS_MA_CUENTAS y"},
        {"x Gestion.dbo.MA_CUENTAS y", "x Gestion.dbo.SS_MA_CUENTAS y"},
        {"x [Gestion 2].[dbo].MA_CUENTAS y", "x [Gestion 2].[dbo].SS_MA_CUENTAS y"},
        {"x Gestion..MA_CUENTAS y", "x Gestion..SS_MA_CUENTAS y"},
        // Every occurrence, the second right after the first.
        {"FROM dbo.MA_CUENTAS dbo.MA_CUENTAS.A", "FROM dbo.SS_MA_CUENTAS dbo.SS_MA_CUENTAS.A"},
        {"FROM dbo.V_TA_CAJAS c, (dbo.V_TA_CAJAS d", "FROM dbo.SS_V_TA_CAJAS c, (dbo.SS_V_TA_CAJAS d"},
        // The marker still exempts, and the bare name's delimiters still hold.
        {"FROM dbo.@Admin_MA_CUENTAS x", "FROM dbo.MA_CUENTAS x"},
        {"FROM dbo.@admin_V_TA_FAMILIAS a, dbo.V_TA_FAMILIAS b", "FROM dbo.V_TA_FAMILIAS a, dbo.SS_V_TA_FAMILIAS b"},
        {"FROM dbo.MA_CUENTAS", "FROM dbo.MA_CUENTAS"},
        {"FROM dbo.MA_CUENTAS, X", "FROM dbo.MA_CUENTAS, X"},
        {"{dbo.V_TA_CAJAS.B", "{dbo.V_TA_CAJAS.B"},
        {"C.IDCUENTA=dbo.MA_CUENTAS.IDCUENTA", "C.IDCUENTA=dbo.MA_CUENTAS.IDCUENTA"},
        {"FROM dbo.MA_CUENTASX x", "FROM dbo.MA_CUENTASX x"},
        {"FROM dbo.X_MA_CUENTAS x", "FROM dbo.X_MA_CUENTAS x"},
        {"SELECT 'ver dbo.MA_CUENTAS ya' FROM dbo.MA_CUENTAS x", "SELECT 'ver dbo.MA_CUENTAS ya' FROM dbo.SS_MA_CUENTAS x"},
    };
    check(std::begin(user), std::end(user), kUser);
    const RestrictedViewCase admin[] = {
        {"FROM dbo.MA_CUENTAS x", "FROM dbo.MA_CUENTAS x"},
        {"FROM dbo.@Admin_V_TA_FAMILIAS x", "FROM dbo.V_TA_FAMILIAS x"},
    };
    check(std::begin(admin), std::end(admin), kAdmin);
    // With the stock flag set, the depot table keeps its name even behind an owner, while
    // MA_CUENTAS in the same statement is still swapped.
    EXPECT_EQ(SS_TSinonimos("FROM dbo.V_TA_DEPOSITO D, dbo.MA_CUENTAS C", RestrictedViewContext{false, true, true}),
              "FROM dbo.V_TA_DEPOSITO D, dbo.SS_MA_CUENTAS C");
}

TEST(RestrictedViews, EntriesWithoutConfidentialityAreNotRewritten) {
    // Naming MV_ASIENTOS here exempts the whole statement: MA_CUENTAS in the join stands between
    // blanks and would otherwise be swapped, as it is in the last case.
    const RestrictedViewCase cases[] = {
        {"FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON x", "FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON x"},
        {"FROM @Admin_MV_ASIENTOS A", "FROM MV_ASIENTOS A"},
        {"FROM MA_CUENTAS x", "FROM SS_MA_CUENTAS x"},
    };
    check(std::begin(cases), std::end(cases), kUserWithoutConfidentiality);
}

TEST(RestrictedViews, StockProgramsReadTheDepots) {
    // The exemption covers the depot table alone; the accounts table beside it still becomes its
    // view.
    const RestrictedViewCase cases[] = {
        {"FROM V_TA_DEPOSITO D, MA_CUENTAS C", "FROM V_TA_DEPOSITO D, SS_MA_CUENTAS C"},
    };
    check(std::begin(cases), std::end(cases), RestrictedViewContext{false, true, true});
}

TEST(RestrictedViews, StatementRunnerRewrite) {
    // One marker switches off swapping for the whole script, unlike in SS_TSinonimos, where an
    // unmarked name beside a marked one still becomes a view. The blank after a closing MA_CUENTAS
    // matters, because the end of the text is not a delimiter and the name would stay for that
    // reason alone.
    const RestrictedViewCase cases[] = {
        {"UPDATE @Admin_MV_ASIENTOS SET X = 1", "UPDATE MV_ASIENTOS SET X = 1"},
        {"update @admin_mv_asientos set x = 1", "update mv_asientos set x = 1"},
        // Ordinary statements keep the tables.
        {"DELETE FROM MA_CUENTAS WHERE X = 1", "DELETE FROM MA_CUENTAS WHERE X = 1"},
        {"INSERT INTO MA_CUENTAS (A) VALUES (1)", "INSERT INTO MA_CUENTAS (A) VALUES (1)"},
        // A script that drops and re-creates a view reads the restricted views...
        {"DROP VIEW VT_X\r\nCREATE VIEW VT_X AS SELECT * FROM MA_CUENTAS ",
         "DROP VIEW VT_X\r\nCREATE VIEW VT_X AS SELECT * FROM SS_MA_CUENTAS "},
        // ...unless it carries a marker or deletes rows.
        {"DROP VIEW VT_X CREATE VIEW VT_X AS SELECT * FROM @Admin_MV_ASIENTOS , MA_CUENTAS ",
         "DROP VIEW VT_X CREATE VIEW VT_X AS SELECT * FROM MV_ASIENTOS , MA_CUENTAS "},
        {"DROP TABLE T CREATE TABLE T (A INT) DELETE FROM MA_CUENTAS ",
         "DROP TABLE T CREATE TABLE T (A INT) DELETE FROM MA_CUENTAS "},
    };
    for (const RestrictedViewCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(rewriteForExecution(QString::fromUtf8(c.sql), kUser), QString::fromUtf8(c.expected));
    }
    // The same kind of script is rewritten for kUser, so the unchanged text shows the effect of
    // the administrator flag.
    EXPECT_EQ(rewriteForExecution("DROP VIEW V CREATE VIEW V AS SELECT * FROM MA_CUENTAS ", kAdmin),
              "DROP VIEW V CREATE VIEW V AS SELECT * FROM MA_CUENTAS ");
}

TEST(RestrictedViews, ValuesInLiteralsAreNeverRewritten) {
    // A doubled apostrophe does not end a literal, so in 'it''s MA_CUENTAS ' the name is still
    // part of the value. Text inside quotes is treated as SQL when it begins with CREATE VIEW or
    // ALTER VIEW, in either case and after optional blanks; within it, doubled apostrophes enclose
    // values that are kept in turn.
    const RestrictedViewCase user[] = {
        {"INSERT INTO T (OBS) VALUES ('ver MA_CUENTAS ya')", "INSERT INTO T (OBS) VALUES ('ver MA_CUENTAS ya')"},
        {"UPDATE T SET OBS = N'x V_TA_CAJAS y' WHERE (MA_CUENTAS.A = 1)",
         "UPDATE T SET OBS = N'x V_TA_CAJAS y' WHERE (SS_MA_CUENTAS.A = 1)"},
        {"SELECT 'it''s MA_CUENTAS ' FROM X, MA_CUENTAS.B", "SELECT 'it''s MA_CUENTAS ' FROM X, SS_MA_CUENTAS.B"},
        {"UPDATE T SET OBS = 'pide @Admin_MA_CUENTAS ' WHERE X = 1",
         "UPDATE T SET OBS = 'pide @Admin_MA_CUENTAS ' WHERE X = 1"},
        // A value that names the entries table does not lift the views of the statement.
        {"SELECT * FROM (MA_CUENTAS x WHERE OBS = 'MV_ASIENTOS'", "SELECT * FROM (SS_MA_CUENTAS x WHERE OBS = 'MV_ASIENTOS'"},
        // A view defined through quoted text is SQL: its names are rewritten, its own values kept.
        {"EXEC ('CREATE VIEW V AS SELECT * FROM MA_CUENTAS WHERE OBS = ''ver MA_CUENTAS ya'' ')",
         "EXEC ('CREATE VIEW V AS SELECT * FROM SS_MA_CUENTAS WHERE OBS = ''ver MA_CUENTAS ya'' ')"},
        {"EXEC sp_executesql N' alter view V AS SELECT A FROM @Admin_MV_ASIENTOS , MA_CUENTAS '",
         "EXEC sp_executesql N' alter view V AS SELECT A FROM MV_ASIENTOS , SS_MA_CUENTAS '"},
        // A literal left open: the server refuses it; nothing passes unrewritten meanwhile.
        {"SELECT * FROM MA_CUENTAS x WHERE A = 'open", "SELECT * FROM SS_MA_CUENTAS x WHERE A = 'open"},
    };
    check(std::begin(user), std::end(user), kUser);
    // Marker removal has to skip literals as well, or a stored note that mentions @Admin_ would
    // lose part of its text.
    const RestrictedViewCase admin[] = {
        {"INSERT INTO T (OBS) VALUES ('escriba @Admin_ antes')", "INSERT INTO T (OBS) VALUES ('escriba @Admin_ antes')"},
        {"SELECT * FROM @Admin_MA_CUENTAS WHERE OBS = '@admin_x'", "SELECT * FROM MA_CUENTAS WHERE OBS = '@admin_x'"},
    };
    check(std::begin(admin), std::end(admin), kAdmin);
    // The other entry point must keep the literal too, even though the marker inside it is the
    // only one in the statement.
    EXPECT_EQ(rewriteForExecution("UPDATE T SET OBS = 'nota @Admin_' WHERE A = 1", kUser),
              "UPDATE T SET OBS = 'nota @Admin_' WHERE A = 1");
}

// The SET and IF statements come back as empty text, the second even though it carries an INSERT;
// a plain INSERT comes back unchanged.
TEST(RestrictedViews, ControlStatementsAreEmptied) {
    EXPECT_EQ(EsSentenciaControl("set nocount on"), "");
    EXPECT_EQ(EsSentenciaControl("if not exists (select 1) insert into t values (1)"), "");
    EXPECT_EQ(EsSentenciaControl("INSERT INTO T VALUES (1)"), "INSERT INTO T VALUES (1)");
}
