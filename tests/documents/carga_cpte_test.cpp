// Loading stored documents into the document grids: fixture documents of
// both sides (with lots, timber pieces, tasks and observations) are loaded
// and their rows compared cell by cell; the repairs of branch-"9999" orders,
// the pending delivery and the typed extra conditions.
#include "carga_fixture.h"

#include "app/globals.h"
#include "app/texto.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgrid.h"
#include "platform/core/steps.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QSqlQuery>

#include <memory>
#include <tuple>

namespace {

// Formats the expected amount with the application's own money format, so the comparisons hold
// whatever number of decimals is configured.
QString fmtCarga(const char* importe) { return app::FmtMoneda(QLatin1String(importe), app::kDecimalesConfigurados, false); }
// Turns a computed value into text through vb::CStr, so that the expected cell follows that
// conversion and not a hand-written literal.
QString dobleCarga(double d) { return vb::CStr(vb::Value(d)); }

// In these tests g1_ receives the tasks, g2_ the article lines and g3_ the observations. A test
// stores its rows with fila, loads the document with carga and checks the cells with compara,
// whose entries are row, column and expected text.
class CargaCpte : public documentostest::CargaEnGrillas {};

// Loads an invoice as the source of a credit note. One line has a full master record and the other
// has none, so the cells show which values come from the stored line, which from the article and
// which stay empty.
TEST_P(CargaCpte, FacturaDeVentaConLotesTareasYObservaciones) {
    fila(QStringLiteral("V_TA_TIPOARTICULO"), {{"IDTIPO", "'T1'"}, {"DESCRIPCION", "'Tipo uno'"}});
    // The master's VAT rate of 10.5 differs from the 21 stored on the line; column 36 must show
    // 21, the rate the document was made with.
    fila(QStringLiteral("V_MA_ARTICULOS"),
         {{"IDARTICULO", "'ARTA'"}, {"DESCRIPCION", "'Articulo A'"}, {"IDUNIDAD", "'UN'"}, {"IDTIPO", "'T1'"},
          {"PRESENTACION", "'Caja'"}, {"USALOTE", "1"}, {"PERECEDERO", "1"}, {"USATALLE", "1"}, {"PESABLE", "1"},
          {"CODIGOBARRA", "'779'"}, {"CUENTACONTABLE", "'CTA1'"}, {"CODIGOARTPROVEEDOR", "'PA'"}, {"TASAIVA", "10.5"}});
    // The list code is padded to four characters here and on the line, so that the two match.
    fila(QStringLiteral("V_MA_PRECIOS"), {{"IDLISTA", "'   1'"}, {"TIPOLISTA", "'V'"}, {"IDARTICULO", "'ARTA'"}, {"CONIVA", "1"}});
    // Two accounts that differ in TITULO: an observation beginning with the code of the first gets
    // that code in column 3 of g3_, while one beginning with the title account leaves the column
    // empty.
    fila(QStringLiteral("MA_CUENTAS"), {{"CODIGO", "'CAJA01'"}, {"TITULO", "0"}});
    fila(QStringLiteral("MA_CUENTAS"), {{"CODIGO", "'TIT01'"}, {"TITULO", "1"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"IDCOMPLEMENTO", "0"},
                                       {"CUENTA", "'C1'"}, {"CONDICIONIVA", "'4'"}, {"COTIZACION", "1"},
                                       {"IDREPARTO", "7"}, {"ENCOMODATO", "1"}});
    // The same number with another complement is another document.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"IDCOMPLEMENTO", "1"},
                                              {"IDARTICULO", "'OTRO'"}, {"CANTIDAD", "1"}});
    // The stored TOTAL of 100 differs from price by quantity, 121 x 2 = 242, so the check of
    // column 18 shows that the total is worked out again from the VAT-inclusive price.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"),
         {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"SECUENCIA", "1"}, {"IDARTICULO", "'ARTA'"},
          {"DESCRIPCION", "' Articulo A '"}, {"IDUNIDAD", "'UN'"}, {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", "2"},
          {"CANTIDADUD", "2"}, {"IMPORTE", "121"}, {"IMPORTE_S_IVA", "100"}, {"IMPUESTOS", "5"}, {"ITC", "1"},
          {"TOTAL", "100"}, {"EXENTO", "0"}, {"ALICIVA", "21"}, {"PORCDTO", "0"}, {"IDLISTA", "'   1'"},
          {"COSTO", "50"}, {"NRO_LOTE", "'|L1|'"}, {"CONTROLADOPOR", "'Aduana'"}, {"IDORIGEN", "'AR'"}});
    // Quantity 3 and equivalent quantity 6 differ, so that columns 8 and 12 cannot be mixed up
    // unnoticed; column 12 takes the 6.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"),
         {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"SECUENCIA", "2"}, {"IDARTICULO", "'ARTZ'"},
          {"DESCRIPCION", "'Sin maestro'"}, {"IDUNIDAD", "'KG'"}, {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", "3"},
          {"CANTIDADUD", "6"}, {"IMPORTE", "10"}, {"IMPORTE_S_IVA", "10"}, {"TOTAL", "30"}, {"EXENTO", "1"},
          {"ALICIVA", "0"}});
    // HORAS is in minutes, so 90 reads 01:30. The description loses its outer spaces but keeps the
    // double one inside, the priority '3x' is reduced to its number 3, and the file number ' E1 '
    // is copied with its spaces.
    fila(QStringLiteral("V_MV_CPTETAREAS"),
         {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"IDTAREA", "'TA'"}, {"DESCRIPCION", "' Reparar  motor '"},
          {"HORAS", "90"}, {"VALORHORA", "10"}, {"VALORHORA_S_IVA", "8"}, {"TOTAL", "15"}, {"IDTECNICO", "'T9'"},
          {"PRIORIDAD", "'3x'"}, {"NROEXP", "' E1 '"}});
    fila(QStringLiteral("V_MV_CPTETAREAS"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"IDTAREA", "'TB'"},
                                             {"HORAS", "30"}, {"USUARIO", "'no'"}});
    // The leading space matters: the text is trimmed before its first word, CAJA01, is looked up
    // as an account.
    fila(QStringLiteral("V_MV_CPTE_OBSERV"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"TIPO_OBS", "'OC'"},
                                              {"OBSERVACION", "' CAJA01 cobro en caja'"}, {"IMPORTE", "121"},
                                              {"IMPORTE_S_IVA", "100"}});
    fila(QStringLiteral("V_MV_CPTE_OBSERV"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"TIPO_OBS", "'OC'"},
                                              {"OBSERVACION", "'TIT01 cuenta titulo'"}, {"IMPORTE", "5"}});
    // Only observations of type OC reach the grid, so this one must not add a row to g3_.
    fila(QStringLiteral("V_MV_CPTE_OBSERV"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000011'"}, {"TIPO_OBS", "'XX'"},
                                              {"OBSERVACION", "'no se copia'"}});
    // The setting is a global, so it is switched on for this load alone and put back before the
    // checks.
    app::gAsignaLoteIng = true;
    carga("FC", "0001A00000011", "NC");
    app::gAsignaLoteIng = false;

    // Four rows are the heading, the two lines and a blank row at the end. The line of complement
    // 1 would make a fifth.
    EXPECT_EQ(g2_.Rows(), 4);
    // Column 21 adds the taxes to the total: 242 + (5 + 1) x 2 = 254 for the first line. The
    // second has no taxes and keeps its stored 30 in both columns.
    compara(g2_, {
        // identity, units and quantities
        {1, 0, "ARTA"}, {1, 1, "Articulo A"}, {1, 5, "UN"}, {1, 70, "UN"}, {1, 98, "1"}, {1, 8, "2"}, {1, 11, "UN"},
        {1, 12, "2"},
        // prices: letter B carries the VAT-inclusive price, and the total follows it
        {1, 17, "121"}, {1, 30, "121"}, {1, 14, "0"}, {1, 2, "1"}, {1, 91, "1"}, {1, 6, ""},
        // master attributes
        {1, 62, "Tipo uno"}, {1, 63, "Caja"}, {1, 22, "0"}, {1, 23, "-1"}, {1, 49, "-1"}, {1, 10, "1"}, {1, 33, "*"},
        {1, 64, "-1"}, {1, 97, "0"}, {1, 79, "-1"}, {1, 80, "779"}, {1, 42, "CTA1"}, {1, 100, "PA"}, {1, 36, "21"},
        {1, 81, "100"},
        // costs and amounts; the list includes VAT but a credit note keeps the invoice's prices
        {1, 44, "UN"}, {1, 41, "50"}, {1, 20, "100"}, {1, 43, "5"}, {1, 96, "1"}, {1, 18, "242"}, {1, 29, "-1"},
        // lots, exemption, totals, remaining quantity, source
        {1, 24, "|L1|"}, {1, 25, ""}, {1, 40, "Aduana"}, {1, 39, "AR"}, {1, 19, "0"}, {1, 21, "254"}, {1, 26, "2"},
        {1, 72, "0001A00000011"},
        // an article missing from the master: no attributes, stored total, exempt
        {2, 0, "ARTZ"}, {2, 5, "KG"}, {2, 12, "6"}, {2, 30, ""}, {2, 62, ""}, {2, 10, "1"}, {2, 18, "30"},
        {2, 19, "-1"}, {2, 36, ""}, {2, 21, "30"}, {2, 29, ""},
        {3, 0, ""},
    });

    EXPECT_EQ(g1_.Rows(), 4);
    compara(g1_, {
        {1, 0, "TA"}, {1, 11, "TA"}, {1, 1, "Reparar  motor"}, {1, 2, "01:30"}, {1, 3, fmtCarga("10")},
        {1, 6, fmtCarga("8")}, {1, 4, fmtCarga("15")}, {1, 10, "T9"}, {1, 15, "3"}, {1, 16, "0"}, {1, 19, " E1 "},
        {2, 0, "TB"}, {2, 2, "00:30"}, {2, 16, "0"}, {3, 0, ""},
    });

    EXPECT_EQ(g3_.Rows(), 4);
    compara(g3_, {
        {1, 0, "CAJA01 cobro en caja"}, {1, 1, fmtCarga("100")}, {1, 2, fmtCarga("121")}, {1, 3, "CAJA01"},
        {2, 0, "TIT01 cuenta titulo"}, {2, 3, ""}, {3, 0, ""},
    });
    // The header reaches the caller, and its delivery run the reparto argument.
    EXPECT_EQ(vb::Trim(cabecera_.Fields(QStringLiteral("CUENTA")).Value().text()), QStringLiteral("C1"));
    EXPECT_EQ(reparto_, 7);
    EXPECT_TRUE(ui_->messages().empty());
}

// Every stored amount differs from the others, so a cell that takes the wrong field or misses the
// rate of 2 shows up.
TEST_P(CargaCpte, ConversionPorLaCotizacionDelComprobante) {
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000010'"}, {"CONDICIONIVA", "'4'"},
                                       {"COTIZACION", "2"}});
    fila(QStringLiteral("V_MV_CPTEINSUMOS"),
         {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000010'"}, {"IDARTICULO", "'X'"}, {"CANTIDAD", "3"},
          {"IMPORTE", "10"}, {"IMPORTE_S_IVA", "8"}, {"IMPUESTOS", "1"}, {"ITC", "0.5"}, {"COSTO", "4"},
          {"TOTAL", "30"}, {"EXENTO", "0"}});
    fila(QStringLiteral("V_MV_CPTETAREAS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000010'"}, {"IDTAREA", "'T'"},
                                             {"HORAS", "60"}, {"VALORHORA", "10"}});
    fila(QStringLiteral("V_MV_CPTE_OBSERV"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000010'"}, {"TIPO_OBS", "'OC'"},
                                              {"OBSERVACION", "'flete'"}, {"IMPORTE", "100"}, {"IMPORTE_S_IVA", "50"}});
    // The last argument asks for the conversion; without it the amounts are loaded as stored, as
    // the purchase with a rate of 2 below shows.
    carga("PR", "0001X00000010", "FC", QStringLiteral("A"), false, "", true);
    // Letter B: the VAT-inclusive price is converted too, and the total follows it.
    compara(g2_, {{1, 17, "20"}, {1, 30, "20"}, {1, 41, "8"}, {1, 20, "16"}, {1, 43, "2"}, {1, 96, "1"},
                  {1, 18, "60"}, {1, 21, "69"}});
    // The hourly value doubles from 10 to 20. In the observations the net 50 becomes 100 and the
    // full 100 becomes 200; 'flete' is no account, so column 3 stays empty.
    compara(g1_, {{1, 3, fmtCarga("20")}});
    compara(g3_, {{1, 1, fmtCarga("100")}, {1, 2, fmtCarga("200")}, {1, 3, ""}});
}

// Purchases are numbered by the supplier, so the same type and number can exist under two
// accounts. The load has to take the header, lines and tasks of the account it is given.
TEST_P(CargaCpte, CompraPorCuentaConLoteDelStockYCostoDelMaestro) {
    // The master's cost of 7 differs from the 3 stored on the line; column 41 must show 7.
    fila(QStringLiteral("V_MA_ARTICULOS"),
         {{"IDARTICULO", "'ARTP'"}, {"IDUNIDAD", "'UN'"}, {"PERECEDERO", "1"}, {"COSTO", "7"}});
    for (const char* cuenta : {"'P1'", "'P2'"})
        fila(QStringLiteral("C_MV_CPTE"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", cuenta},
                                           {"CONDICIONIVA", "'1'"}, {"COTIZACION", "2"}, {"IDREPARTO", "3"}});
    // The line has no lot of its own. Its quantity of 2 in units of 12 gives the equivalent
    // quantity 24.
    fila(QStringLiteral("C_MV_CPTEINSUMOS"),
         {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", "'P1'"}, {"IDARTICULO", "'ARTP'"},
          {"IDUNIDAD", "'CJ'"}, {"IDUNIDADBASE", "'UN'"}, {"EQUIV_UDBASE", "12"}, {"CANTIDAD", "2"}, {"CANTIDADUD", "24"},
          {"IMPORTE", "50"}, {"IMPORTE_S_IVA", "50"}, {"IMPUESTOS", "5"}, {"TOTAL", "100"}, {"EXENTO", "0"},
          {"ALICIVA", "21"}, {"PORCDTO", "5"}, {"COSTO", "3"}, {"PRECIO_LISTA", "9"}, {"CODIGOARTPROVEEDOR", "'X1'"}});
    // The line of the other account must stay out, which leaves g2_ with the heading, one line and
    // the blank row.
    fila(QStringLiteral("C_MV_CPTEINSUMOS"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", "'P2'"},
                                              {"IDARTICULO", "'OTRO'"}, {"CANTIDAD", "1"}});
    // The lot in column 24 comes from this stock row, found by the document and the article.
    fila(QStringLiteral("V_MV_STOCK"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"IDARTICULO", "'ARTP'"},
                                        {"NROLOTE", "'LOTE9'"}, {"CANTIDAD", "2"}});
    // Of a purchase task, neither the additional description nor the technician is copied: columns
    // 7 and 10 of g1_ stay empty.
    fila(QStringLiteral("C_MV_CPTETAREAS"), {{"TC", "'FCC'"}, {"IDCOMPROBANTE", "'0001A00000005'"}, {"CUENTA", "'P1'"},
                                             {"IDTAREA", "'TC'"}, {"HORAS", "60"}, {"VALORHORA", "4"},
                                             {"DESCRIPCIONADICIONAL", "'no va'"}, {"IDTECNICO", "'T1'"}});
    // The header says 3, so a value copied from it would be seen against this 5.
    reparto_ = 5;
    carga("FCC", "0001A00000005", "NCC", QStringLiteral("A"), true, "P1");
    EXPECT_EQ(g2_.Rows(), 3);
    // The total in column 21 stays at the stored 100, with no taxes added as they are for a sale,
    // and columns 117 and 118 share it out as 10 and 90.
    compara(g2_, {
        {1, 0, "ARTP"}, {1, 5, "CJ"}, {1, 8, "2"}, {1, 12, "24"}, {1, 14, "5"}, {1, 10, "12"}, {1, 44, "UN"},
        {1, 41, "7"}, {1, 18, "100"}, {1, 24, "LOTE9"}, {1, 82, "9"}, {1, 21, "100"}, {1, 78, "X1"}, {1, 117, "10"},
        {1, 118, "90"}, {1, 26, "2"}, {1, 2, ""}, {1, 91, ""}, {1, 29, ""}, {1, 30, ""},
    });
    compara(g1_, {{1, 0, "TC"}, {1, 2, "01:00"}, {1, 3, fmtCarga("4")}, {1, 7, ""}, {1, 10, ""}, {2, 0, ""}});
    // A document of the purchases system keeps the caller's delivery run.
    EXPECT_EQ(reparto_, 5);
}

// Loading an order of branch 9999 first repairs its stored lines and then fills the grid, so the
// test checks both the table and the cells. Each article covers another case of the repairs.
TEST_P(CargaCpte, PedidoDeLaSucursal9999SeReparaEnterosYRespetaElLimiteDeHojas) {
    cfg(QStringLiteral("FacturaNPPreparadas"), QStringLiteral("SI"));
    cfg(QStringLiteral("PreciosFinales"), QStringLiteral("SI"));
    // Two lines per sheet: the four lines of the order need 4 / 2 = 2 sheets, the number the
    // warning gives.
    fila(QStringLiteral("TA_CONFIG_IMP_CPTE"), {{"TC", "'FC'"}, {"LETRA", "''"}, {"CANTLINEAS", "2"}});
    // Only ARTA has a master record, so only its line can take the missing tax of 5.
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTA'"}, {"IDUNIDAD", "'UN'"}, {"IMPUESTOS", "5"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000001'"}, {"CUENTA", "'C9'"},
                                       {"CONDICIONIVA", "'1'"}, {"IDREPARTO", "0"}});
    for (const char* art : {"'ARTA'", "'ARTB'", "'ARTC'", "'ARTD'"})
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000001'"}, {"IDARTICULO", art}, {"IDUNIDAD", "'UN'"},
              {"CANTIDAD", "10"}, {"CANTIDADAFACTURAR", "10"}, {"IMPORTE", "100"}, {"IMPORTE_S_IVA", "100"},
              {"IMPUESTOS", "0"}, {"EXENTO", "0"}, {"ALICIVA", "21"}});
    // Less was prepared than ordered, 6 against 10, so the quantity to invoice goes down to 6.
    fila(QStringLiteral("MV_PREPARACION_DETALLES"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000001'"},
                                                     {"IDARTICULO", "'ARTA'"}, {"CANTIDADPREPARADA", "6"}});
    // More was prepared than ordered, 12 against 10; the quantity to invoice stays at 10. ARTC has
    // no preparation row at all and keeps its 10 too.
    fila(QStringLiteral("MV_PREPARACION_DETALLES"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000001'"},
                                                     {"IDARTICULO", "'ARTB'"}, {"CANTIDADPREPARADA", "12"}});
    ui_->answer(1);
    // The letter goes in empty, so the A checked below has to be set by the load itself.
    carga("NP", "9999A00000001", "FC", QString());

    // Reads a field back from the stored line and not from the grid, since the repairs are written
    // to the database.
    const auto linea = [&](const char* campo, const char* art) {
        return dato(QStringLiteral("SELECT %1 FROM V_MV_CPTEINSUMOS WHERE IDARTICULO = '%2'")
                        .arg(QLatin1String(campo), QLatin1String(art)))
            .toDouble();
    };
    EXPECT_EQ(linea("IMPUESTOS", "ARTA"), 5);
    EXPECT_EQ(linea("IMPUESTOS", "ARTB"), 0);   // no master row: nothing to take
    EXPECT_EQ(linea("CANTIDADAFACTURAR", "ARTA"), 6);
    EXPECT_EQ(linea("CANTIDADAFACTURAR", "ARTB"), 10);
    EXPECT_EQ(linea("CANTIDADAFACTURAR", "ARTC"), 10);
    // With final prices the stored price takes in the VAT, 100 x 1.21 = 121, and the total follows
    // from it, 121 x 10 = 1210.
    EXPECT_EQ(linea("IMPORTE", "ARTC"), 121);
    EXPECT_EQ(linea("TOTAL", "ARTC"), 1210);

    EXPECT_EQ(letra_, QStringLiteral("A"));
    EXPECT_EQ(cls_->NPP_Cliente(), QStringLiteral("C9"));
    EXPECT_EQ(cls_->NPP_IDCpte(), QStringLiteral("9999A00000001"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Recuerde que para facturar este pedido completo necesita 2 "
                                                      "Hojas (El sistema tiene configurado 2 por hoja)"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador"));
    // Two lines fill the sheet; the third stops the loop in a row of its own.
    EXPECT_EQ(g2_.Rows(), 5);
    // The grid is filled after the repairs: ARTA shows the quantity 6 and the price 121, not the
    // 10 and 100 first stored.
    compara(g2_, {{1, 0, "ARTA"}, {1, 8, "6"}, {1, 17, "121"}, {2, 0, "ARTB"}, {2, 8, "10"}, {3, 0, ""}, {4, 0, ""}});
}

// Both repairs apply to this line, the tax from 0 to 5 and the quantity from 10 to 6. When the
// second is refused, the first must be undone with it, or the order would be left half repaired.
TEST_P(CargaCpte, UnaReparacionRechazadaDeshaceLasDemas) {
    cfg(QStringLiteral("FacturaNPPreparadas"), QStringLiteral("SI"));
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTA'"}, {"IDUNIDAD", "'UN'"}, {"IMPUESTOS", "5"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000002'"}, {"IDREPARTO", "0"}});
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000002'"}, {"IDARTICULO", "'ARTA'"},
                                              {"CANTIDAD", "10"}, {"CANTIDADAFACTURAR", "10"}, {"IMPUESTOS", "0"},
                                              {"EXENTO", "0"}});
    fila(QStringLiteral("MV_PREPARACION_DETALLES"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'9999A00000002'"},
                                                     {"IDARTICULO", "'ARTA'"}, {"CANTIDADPREPARADA", "6"}});
    // The database refuses the second repair of the line.
    {
        // The trigger is made through a connection of its own, closed before the load starts.
        ado::Connection cn;
        cn.Open(bd_.texto(bd_.base));
        QSqlQuery q(cn.database());
        // SQLite can raise the error inside the trigger itself, while PostgreSQL needs a trigger
        // function. Both triggers name only the quantity column, so an update of the tax alone
        // still goes through.
        if (GetParam() == sql::Engine::SQLite) {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER bloqueo_caf BEFORE UPDATE OF CANTIDADAFACTURAR ON "
                                              "V_MV_CPTEINSUMOS BEGIN SELECT RAISE(ABORT, 'bloqueado'); END")));
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION bloqueo_caf() RETURNS trigger AS $f$ BEGIN RAISE "
                                              "EXCEPTION 'bloqueado'; END $f$ LANGUAGE plpgsql")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER bloqueo_caf BEFORE UPDATE OF cantidadafacturar ON "
                                              "v_mv_cpteinsumos FOR EACH ROW EXECUTE FUNCTION bloqueo_caf()")));
        }
        cn.Close();
    }
    ui_->answer(1);
    carga("NP", "9999A00000002", "RM");
    // The user is told once, with the database's reason.
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.contains(QStringLiteral("bloqueado"))) << ui_->messages()[0].text.toStdString();
    // The tax is back at 0, which shows the rollback; the quantity would be 10 in any case, as its
    // update never succeeded.
    EXPECT_EQ(dato(QStringLiteral("SELECT IMPUESTOS FROM V_MV_CPTEINSUMOS")).toDouble(), 0);
    EXPECT_EQ(dato(QStringLiteral("SELECT CANTIDADAFACTURAR FROM V_MV_CPTEINSUMOS")).toDouble(), 10);
    // The document is loaded as it is stored.
    compara(g2_, {{1, 0, "ARTA"}, {1, 8, "10"}});
}

// What is pending on a delivery note changes sign when it goes to a credit note and keeps it when
// it goes to an invoice; a negative line, a return, follows the same rule.
TEST_P(CargaCpte, RemitoANotaDeCreditoInvierteLoPendiente) {
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000002'"}, {"IDREPARTO", "0"}});
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000002'"}, {"IDARTICULO", "'ARTA'"},
                                              {"CANTIDAD", "10"}, {"EXENTO", "0"}});
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000002'"}, {"IDARTICULO", "'ARTB'"},
                                              {"CANTIDAD", "-3"}, {"EXENTO", "0"}});
    // An invoice took 4 of the first line already.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"),
         {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000099'"}, {"IDARTICULO", "'ARTA'"}, {"CANTIDAD", "4"},
          {"TC_ORIGEN", "'RM'"}, {"IDCOMPROBANTE_ORIGEN", "'0001R00000002'"}});
    // For the credit note the first line goes in as -6 and column 26 holds 14, that is 10 + 4; for
    // the invoice both are 6. The return of -3 becomes 3 or stays -3.
    const std::vector<std::tuple<const char*, QString, QString, QString>> casos{
        // destination, quantity and remaining of the first line, quantity of the return
        {"NC", "-6", "14", "3"},
        {"FC", "6", "6", "-3"},
    };
    for (const auto& [destino, cant, resto, devolucion] : casos) {
        SCOPED_TRACE(destino);
        // Each destination starts from empty grids and a new object, so nothing of the previous
        // load can pass for a result of this one.
        reiniciaGrillas();
        cls_.reset();
        carga("RM", "0001R00000002", destino);
        compara(g2_, {{1, 8, cant}, {1, 26, resto}, {2, 8, devolucion}});
    }
}

// An order in boxes of an article kept in kilos is turned into kilos when it goes to another
// document, but keeps its own unit when the order itself is being modified.
TEST_P(CargaCpte, PedidoEnOtraUnidadDeUnArticuloEnKilos) {
    app::gUnidadKG = QStringLiteral("KG");
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTK'"}, {"IDUNIDAD", "'KG'"}, {"COSTO", "8"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'0001A00000008'"}, {"IDREPARTO", "0"}});
    // The figures differ on purpose of telling the sources apart: 48 is the stored weight, 50 the
    // equivalent quantity, and 2 x 3 = 6 would be a calculation from the equivalence.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"),
         {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'0001A00000008'"}, {"IDARTICULO", "'ARTK'"}, {"IDUNIDAD", "'CJ'"},
          {"IDUNIDADBASE", "'KG'"}, {"EQUIV_UDBASE", "3"}, {"CANTIDAD", "2"}, {"CANTIDADUD", "50"}, {"CANT_KG", "48"},
          {"CANT_BL", "2"}, {"COSTO", "0"}, {"EXENTO", "0"}});
    // modification, unit, quantity, equivalent quantity
    const std::vector<std::tuple<bool, const char*, const char*, const char*>> casos{
        {false, "KG", "48", "48"},
        {true, "CJ", "2", "50"},
    };
    // Column 70 holds CJ in both cases, so the unit of the order remains known even where column 5
    // has changed to KG.
    for (const auto& [modificacion, ud, cant, equiv] : casos) {
        SCOPED_TRACE(modificacion);
        reiniciaGrillas();
        carga("NP", "0001A00000008", "RM", QStringLiteral("A"), false, "", false, modificacion);
        // An order line without cost takes the article's present cost.
        compara(g2_, {{1, 5, ud}, {1, 70, "CJ"}, {1, 8, cant}, {1, 12, equiv}, {1, 41, "8"}});
    }
    // The kilo unit is a global and would change the loads of later tests.
    app::gUnidadKG.clear();
}

// Pieces of one article with the same unit, thickness and width become one row. Their quantities
// add up, while length and price become averages weighted by quantity.
TEST_P(CargaCpte, PiezasDeMaderaIgualesSeFusionan) {
    app::gMaderera = true;
    app::gMadTiras = QStringLiteral("TIR");
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTM'"}, {"IDUNIDAD", "'ML'"}, {"PIDEMEDIDAS", "'SI'"}});
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTN'"}, {"IDUNIDAD", "'UN'"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000003'"}, {"CONDICIONIVA", "'1'"}});
    // article, unit, length, width, quantity, unit price
    const std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*, const char*>> piezas{
        {"'ARTM'", "'tir'", "4", "'6'", "2", "10"}, {"'ARTM'", "'TIR'", "6", "'6'", "3", "20"},
        {"'ARTM'", "'TIR'", "5", "'8'", "1", "10"}, {"'ARTN'", "'UN'", "1", "''", "1", "10"},
        {"'ARTM'", "'TIR'", "3", "'9'", "0", "10"}, {"'ARTM'", "'TIR'", "3", "'9'", "0", "10"},
    };
    for (const auto& [art, ud, largo, ancho, cant, precio] : piezas) {
        const QString total = QString::number(QString::fromLatin1(cant).toInt() * QString::fromLatin1(precio).toInt());
        // Keeps the bytes alive until fila has run, since the row is given only a pointer to them.
        const QByteArray t = total.toLatin1();
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000003'"}, {"IDARTICULO", art}, {"IDUNIDAD", ud},
              {"IDUNIDADBASE", "'ML'"}, {"EQUIV_UDBASE", largo}, {"ESPESOR", "'2'"}, {"ANCHO", ancho},
              {"IMPORTE_UD", "7"}, {"UD_PR", "'5'"}, {"CANTIDAD", cant}, {"IMPORTE", precio},
              {"IMPORTE_S_IVA", precio}, {"TOTAL", t.constData()}, {"EXENTO", "0"}});
    }
    carga("PR", "0001X00000003", "FC");
    // Six pieces give four rows, plus the heading and the blank row at the end.
    EXPECT_EQ(g2_.Rows(), 6);
    // For the first two pieces the quantity is 2 + 3 = 5, the length (4 x 2 + 6 x 3) / 5 = 5.2,
    // the price (10 x 2 + 20 x 3) / 5 = 16 and the total 80.
    compara(g2_, {
        {1, 0, "ARTM"}, {1, 86, "1"}, {1, 3, "2"}, {1, 4, "6"}, {1, 15, "5"}, {1, 16, "7"}, {1, 8, "5"},
        {1, 10, dobleCarga(5.2)}, {1, 87, dobleCarga(5.2)}, {1, 17, "16"}, {1, 20, "16"}, {1, 18, "80"},
        {2, 4, "8"}, {2, 8, "1"}, {2, 10, "5"},
        {3, 0, "ARTN"}, {3, 86, "0"},
        // pieces whose quantities add up to nothing merge into a row of nothing
        {4, 4, "9"}, {4, 8, "0"}, {4, 10, "0"}, {4, 17, "0"},
    });
    // The cells of a piece without measures are written in white.
    g2_.setRow(3);
    // CellForeColor answers for the current cell, so the row and the column have to be set before
    // it is read.
    for (int col : {3, 4, 10}) {
        g2_.setCol(col);
        EXPECT_EQ(g2_.CellForeColor(), ctl::vbWhite) << col;
    }
}

// With final prices and no price list, the total in column 18 is the stored final total, and the
// unit price is worked out from the totals unless the line has a discount.
TEST_P(CargaCpte, PreciosFinalesDeLineasSinLista) {
    cfg(QStringLiteral("PreciosFinales"), QStringLiteral("SI"));
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000004'"}, {"CONDICIONIVA", "'1'"}});
    // final total, total, quantity, discount
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> lineas{
        {"121", "100", "2", "0"}, {"121", "0", "2", "0"}, {"121", "0", "0", "0"}, {"121", "100", "2", "5"},
    };
    // The stored price of 999 fits none of the totals, so it can only appear where the price was
    // not worked out again.
    for (const auto& [tf, t, c, dto] : lineas)
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000004'"}, {"IDARTICULO", "'X'"}, {"CANTIDAD", c},
              {"IMPORTE", "999"}, {"IMPORTE_S_IVA", "999"}, {"IMPUESTOS", "0"}, {"TOTAL", t}, {"TOTALFINAL", tf},
              {"PORCDTO", dto}, {"EXENTO", "0"}});
    carga("PR", "0001X00000004", "FC");
    compara(g2_, {
        {1, 18, "121"}, {1, 17, fmtCarga("50")},
        {2, 18, "121"}, {2, 17, fmtCarga("60.5")},
        {3, 18, "121"}, {3, 17, fmtCarga("121")},
        {4, 18, "121"}, {4, 17, "999"},
    });
}

TEST_P(CargaCpte, UnErrorDeLineaPreguntaYSigueConLaSiguiente) {
    cfg(QStringLiteral("PreciosFinales"), QStringLiteral("SI"));
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000006'"}, {"CONDICIONIVA", "'1'"}});
    // A final price over a quantity of 0 cannot be divided.
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000006'"}, {"IDARTICULO", "'X'"},
                                              {"CANTIDAD", "0"}, {"IMPORTE", "7"}, {"IMPORTE_S_IVA", "7"},
                                              {"TOTAL", "100"}, {"TOTALFINAL", "121"}, {"EXENTO", "0"}});
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000006'"}, {"IDARTICULO", "'Y'"},
                                              {"CANTIDAD", "1"}, {"EXENTO", "0"}});
    // Ignoring the error goes on with the rest of the same line: the price stays at the stored 7,
    // column 26 is still written, and the second line is loaded after it.
    ui_->answer(core::AnswerIgnore);
    carga("PR", "0001X00000006", "FC");
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].title.contains(QStringLiteral("AsignarDatosPresupuesto")));
    compara(g2_, {{1, 0, "X"}, {1, 18, "121"}, {1, 17, "7"}, {1, 26, "0"}, {2, 0, "Y"}, {2, 8, "1"}});

    // Leaving from the dialog keeps what was loaded so far.
    reiniciaGrillas();
    cls_.reset();
    // Aborting stops at the failing step: the total, written before it, stays, while column 26,
    // written after it, is empty and no row is added for the second line.
    ui_->answer(core::AnswerAbort);
    carga("PR", "0001X00000006", "FC");
    compara(g2_, {{1, 0, "X"}, {1, 18, "121"}, {1, 26, ""}});
    EXPECT_EQ(g2_.Rows(), 2);
}

// The caller's conditions narrow the tasks and the lines separately. The article code contains a
// quote, so the value must be escaped for the query and still match the stored code.
TEST_P(CargaCpte, CondicionesDelLlamadorLimitanTareasYLineas) {
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000009'"}});
    for (const char* art : {"'A'", "'B''X'"})
        fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000009'"},
                                                  {"IDARTICULO", art}, {"CANTIDAD", "1"}});
    for (const char* tarea : {"'T1'", "'T2'"})
        fila(QStringLiteral("V_MV_CPTETAREAS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000009'"},
                                                 {"IDTAREA", tarea}, {"HORAS", "60"}});
    documents::CondicionCpte tareas, lineas;
    ASSERT_TRUE(tareas.agrega(QStringLiteral("IDTAREA"), QStringLiteral("="), QStringLiteral("T2")));
    ASSERT_TRUE(lineas.agrega(QStringLiteral("IDARTICULO"), QStringLiteral("="), QStringLiteral("B'X")));
    documents::ClsCmnCptes cls;
    QString letra = QStringLiteral("A");
    // Calls the loader directly in order to hand over the two conditions, one for the tasks and
    // one for the lines.
    cls.AsignarDatosComprobante(QStringLiteral("PR"), QStringLiteral("0001X00000009"), 0, g1_, g2_, g3_, nullptr, false,
                                {}, reparto_, false, tareas, QStringLiteral("FC"), letra, false, lineas);
    // The heading, the one row that meets the condition and the blank row; T1 and article A are
    // left out.
    EXPECT_EQ(g1_.Rows(), 3);
    EXPECT_EQ(g1_.TextMatrix(1, 0), QStringLiteral("T2"));
    EXPECT_EQ(g2_.Rows(), 3);
    EXPECT_EQ(g2_.TextMatrix(1, 0), QStringLiteral("B'X"));
}

// The pending quantity is what was ordered less what the stock rows delivered, and the delivered
// amount comes back in the last argument.
TEST_P(CargaCpte, PendienteDeEntregaDeUnPedido) {
    // The code is stored right-aligned to 25 characters, 23 spaces and '12', while the calls pass
    // a plain '12' that has to be aligned before the search.
    const QString dos = QString(23, QLatin1Char(' ')) + QStringLiteral("12");
    const QByteArray art = ("'" + dos + "'").toLatin1();
    fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'0001A00000007'"},
                                              {"IDARTICULO", art.constData()}, {"CANTIDAD", "10"}});
    const auto entrega = [&](const char* cantidad) {
        fila(QStringLiteral("V_MV_STOCK"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000001'"},
                                            {"IDARTICULO", art.constData()}, {"CANTIDAD", cantidad},
                                            {"TC_ORIGEN", "'NP'"}, {"IDCOMPROBANTE_ORIGEN", "'0001A00000007'"}});
    };
    documents::ClsCmnCptes cls;
    // Starts at -1 so that the 0 of an order without deliveries is seen to be written by the call.
    double aplicado = -1;
    EXPECT_EQ(cls.CantRepartoPend(QStringLiteral("NP"), QStringLiteral(" 0001A00000007 "), QStringLiteral("12"), aplicado), 10);
    EXPECT_EQ(aplicado, 0);
    // Deliveries are negative in stock: -4 counts as 4 delivered, which leaves 10 - 4 = 6.
    entrega("-4");
    EXPECT_EQ(cls.CantRepartoPend(QStringLiteral("NP"), QStringLiteral("0001A00000007"), QStringLiteral("12"), aplicado), 6);
    EXPECT_EQ(aplicado, 4);
    // Now 4 + 8 = 12 are delivered against 10 ordered: the pending quantity stops at 0, but the
    // delivered amount is still reported in full.
    entrega("-8");
    EXPECT_EQ(cls.CantRepartoPend(QStringLiteral("NP"), QStringLiteral("0001A00000007"), QStringLiteral("12"), aplicado), 0);
    EXPECT_EQ(aplicado, 12);
    // An article the order does not have gives 0 for both, so the 12 of the previous call does not
    // linger.
    EXPECT_EQ(cls.CantRepartoPend(QStringLiteral("NP"), QStringLiteral("0001A00000007"), QStringLiteral("99"), aplicado), 0);
    EXPECT_EQ(aplicado, 0);
}

// Runs every CargaCpte test once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, CargaCpte, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

// Conditions are built from a field name, an operator and a typed value, so the class can check
// the first two and write the third as a literal itself.
TEST(CondicionCpte, SoloNombresOperadoresYValoresTipados) {
    documents::CondicionCpte c;
    EXPECT_TRUE(c.comoAgregado().isEmpty());
    EXPECT_TRUE(c.agrega(QStringLiteral("IDARTICULO"), QStringLiteral("="), QStringLiteral("O'Neil")));
    // A number is written without quotes, as 2.5, whereas texts are quoted and their inner quotes
    // doubled.
    EXPECT_TRUE(c.agrega(QStringLiteral("Cantidad"), QStringLiteral(">"), vb::Value(2.5)));
    EXPECT_TRUE(c.agregaEnLista(QStringLiteral("IDTAREA"), {QStringLiteral("A"), QStringLiteral("B'")}));
    // Refused in turn: a name with more SQL after it, a name that begins with a digit, an operator
    // with more text behind it, an empty name and an empty operator.
    for (const auto& [campo, op] : std::vector<std::pair<const char*, const char*>>{
             {"ID; DROP TABLE X", "="}, {"1ID", "="}, {"ID", "= 1 OR 1"}, {"", "="}, {"ID", ""}}) {
        EXPECT_FALSE(c.agrega(QLatin1String(campo), QLatin1String(op), QStringLiteral("x"))) << campo << op;
    }
    // An empty value has no literal to compare with, so it is refused as well.
    EXPECT_FALSE(c.agrega(QStringLiteral("ID"), QStringLiteral("="), vb::Value()));
    // Only the three accepted conditions appear, in the order they were added, so a refused one
    // leaves no trace. The first form starts with AND to follow an existing condition; the second
    // stands by itself.
    EXPECT_EQ(c.comoAgregado(), QStringLiteral(" AND IDARTICULO = 'O''Neil' AND Cantidad > 2.5 AND IDTAREA IN ('A', 'B''')"));
    EXPECT_EQ(c.comoCondicion(), QStringLiteral("IDARTICULO = 'O''Neil' AND Cantidad > 2.5 AND IDTAREA IN ('A', 'B''')"));
}

} // namespace
