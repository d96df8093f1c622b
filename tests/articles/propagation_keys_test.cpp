/*
 * Checks the rules that decide whether a table is shared with the group's databases, which columns
 * form its key, and how key values become a WHERE clause. The functions work on plain values, so
 * no database is needed. The column names from CamposClaveTabla feed condicionClave, which pairs
 * them with ready-made SQL literals. A small last check covers how a server name is reduced to
 * host and port.
 */
#include "articles/propagation_keys.h"

#include <gtest/gtest.h>

using namespace articles::propagation;

namespace {
// Settings with the switch at "0", which is the value that turns sharing on; blank or "1" turns it
// off.
GroupSettings on(const char* list, const char* checks = " ", const char* extra = "")
{
    return {QStringLiteral("0"), QString::fromLatin1(list), QString::fromLatin1(checks), QString::fromLatin1(extra)};
}
} // namespace

TEST(SharedTables, ListSwitchAndChecks)
{
    struct Case { GroupSettings s; const char* table; bool expected; };
    // A listed name needs its closing bar: in V_MA_ARTICULOS|V_MA_PRECIOS the second entry does
    // not count. Letter case and an @ADMIN_ prefix are ignored. Under a blank list
    // ma_cuentas_servicios is shared but V_MV_CPTE is not, and V_MV_CPTEINSUMOS is shared even
    // when the list leaves it out. In checks like 0x1, the extra value "1" goes by the digit
    // before the x and an empty one by the digit after it. Checks cannot add a table that the list
    // lacks, as the last case shows.
    const Case cases[] = {
        {{QStringLiteral(" "), QStringLiteral("|V_MA_ARTICULOS|"), {}, {}}, "V_MA_ARTICULOS", false},
        {{QStringLiteral(" "), QStringLiteral(" "), {}, {}}, "ma_contactos_cuentas", false},
        {{QStringLiteral("1"), QStringLiteral("|V_MA_ARTICULOS|"), {}, {}}, "V_MA_ARTICULOS", false},
        {{QStringLiteral(" 0 "), QStringLiteral("|V_MA_ARTICULOS|"), {}, {}}, "V_MA_ARTICULOS", true},
        {on("V_MA_ARTICULOS|V_MA_PRECIOS|"), "V_MA_ARTICULOS", true},
        {on("V_MA_ARTICULOS|V_MA_PRECIOS|"), "v_ma_precios", true},
        {on("V_MA_ARTICULOS|V_MA_PRECIOS|"), "@ADMIN_V_MA_ARTICULOS", true},
        {on("V_MA_ARTICULOS|V_MA_PRECIOS"), "V_MA_PRECIOS", false},
        {on("V_MA_ARTICULOS|V_MA_PRECIOS"), "V_MA_ARTICULOS", true},
        {on(" "), "V_MV_CPTE", false},
        {on(" "), "ma_cuentas_servicios", true},
        {on("|X|"), "V_MV_CPTEINSUMOS", true},
        {on("|MA_CUENTAS|", "0x1", "1"), "MA_CUENTAS", false},
        {on("|MA_CUENTAS|", "0x1", ""), "MA_CUENTAS", true},
        {on("|MA_CUENTAS|", "1x0", "1"), "MA_CUENTAS", true},
        {on("|MA_CUENTAS|", "1x0", ""), "MA_CUENTAS", false},
        {on("|MA_CUENTAS|", " ", ""), "MA_CUENTAS", true},
        {on("|MA_CUENTAS|", "0", ""), "MA_CUENTAS", true},
        {on("|X|", "111", ""), "MA_CUENTAS", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TablaCompartidaEnGrupo(QString::fromLatin1(c.table), c.s), c.expected)
            << c.table << " list=" << c.s.tablas.toStdString() << " checks=" << c.s.checks.toStdString();
}

TEST(KeyColumns, ExactDerivedAndPrefixRules)
{
    struct Case { const char* table; std::vector<const char*> expected; };
    // Some tables have keys of their own; others derive them from the name, keeping its letter
    // case, as V_TA_Cajas gives IDCajas. MA_OTRA falls back to Codigo by its prefix, but a
    // bracketed name such as [MA_X] does not match that prefix.
    const Case cases[] = {
        {"NO_SUCH_TABLE", {}},
        {"TA_PAISES", {"CODIGO"}},
        {"TA_LOGOS", {"IDLOGO"}},
        {"MA_CUENTASADIC", {"CODIGO"}},
        {"MV_OTRA", {}},
        {"V_TA_BANCOS", {"IDBANCO"}},
        {"V_TA_Cajas", {"IDCajas"}},
        {"P_TA_Areas", {"IDAreas"}},
        {"P_TA_TITULOs", {"IDTITULO"}},
        {"TA_CONFIG_IMP_CPTE", {"tc", "letra", "usuario"}},
        {"@admin_V_MA_ARTICULOS", {"IDARTICULO"}},
        {"MA_ARTICULOS", {"IDARTICULO", "DESCRIPCION"}},
        {"MA_PROVEEDORES", {"Codigo", "Razon_Social"}},
        {"ma_clientes", {"Codigo", "Codigo_sucursal"}},
        {"[MA_CAMPOS]", {"Codigo", "nombre"}},
        {"[MA_X]", {}},
        {"MV_PROYECTOS", {"ID", "ASUNTO"}},
        {"MV_ASIENTOS", {"CUENTA", "SECUENCIA", "TC", "SUCURSAL", "NUMERO", "LETRA", "[NUMERO ASIENTO]", "MES_OPERATIVO"}},
        {"MV_ASIENTOSCCOSTO", {"PERIODO", "MES_OPERATIVO", "[NUMERO ASIENTO]", "CUENTA", "SECUENCIA", "CCOSTO", "TIPO_REG"}},
        {"MA_OTRA", {"Codigo"}},
    };
    for (const auto& c : cases) {
        const auto got = CamposClaveTabla(QString::fromLatin1(c.table));
        // Slots beyond the expected keys must be empty, so a result with spare blank entries is
        // accepted.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], i < c.expected.size() ? QString::fromLatin1(c.expected[i]) : QString())
                << c.table << " position " << i + 1;
    }
}

TEST(KeyCondition, ExtraConditionAndKeyValues)
{
    const auto campos = CamposClaveTabla(QStringLiteral("V_MA_ARTICULOS"));
    // The value goes into the clause exactly as given, so the caller must already have quoted it
    // and doubled its apostrophes.
    EXPECT_EQ(condicionClave(campos, {QStringLiteral("'A''1'")}, {}), QStringLiteral(" WHERE IDARTICULO = 'A''1'"));
    EXPECT_EQ(condicionClave(campos, {QStringLiteral("'A1'")}, QStringLiteral("BAJA = 0")),
              QStringLiteral(" WHERE BAJA = 0 AND IDARTICULO = 'A1'"));
    // A condition that brings its own "where" is not given a second one.
    EXPECT_EQ(condicionClave(campos, {QStringLiteral("'A1'")}, QStringLiteral(" where BAJA = 0")),
              QStringLiteral(" where BAJA = 0 AND IDARTICULO = 'A1'"));
    EXPECT_EQ(condicionClave(campos, {}, {}), QString());   // unkeyed: the caller refuses

    // Surrounding blanks and the tcp/ prefix go, while the port stays.
    EXPECT_EQ(servidorDestino(QStringLiteral(" tcp/srv01:5433 ")), QStringLiteral("srv01:5433"));
    EXPECT_EQ(servidorDestino(QStringLiteral("srv01")), QStringLiteral("srv01"));
}
