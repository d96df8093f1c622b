// The document picker's statements, columns, pictures, rows and answers.
#include "documents/consultacptes.h"

#include "platform/core/vberror.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Compares as std::string so that a failure prints the long statements as readable text.
#define PICKER_EQ(a, b) EXPECT_EQ((a).toStdString(), (b).toStdString())

using documents::AjustesConsultaCptes;
using documents::sentenciaConsultaCptes;

// An alias splits into the code used to choose the columns (RM-T) and the code used in the
// statement (RM), plus flags for the transport and pending modes. It is recognised in any case,
// and a code without an alias, such as ND, passes unchanged.
TEST(PickerConsulta, AliasBusquedaYCondicionDelLlamador) {
    const auto rm = documents::resolverAliasCpte(QStringLiteral("rm/transporte"));
    EXPECT_EQ(rm.tcColumnas, QStringLiteral("RM-T"));
    EXPECT_EQ(rm.tc, QStringLiteral("RM"));
    EXPECT_TRUE(rm.transporte);
    EXPECT_TRUE(documents::resolverAliasCpte(QStringLiteral("NP/PENDIENTES")).pendientes);
    EXPECT_EQ(documents::resolverAliasCpte(QStringLiteral("ND")).tc, QStringLiteral("ND"));

    // The hint shown in an unused box counts as no search, whatever its case, so no condition is
    // added.
    EXPECT_EQ(documents::busquedaCptes(QStringLiteral("BUSCAR POR NOMBRE..."), QString()), QString());
    EXPECT_EQ(documents::busquedaCptes(QStringLiteral(" O'Hara "), QStringLiteral("Buscar por Numero...")),
              QStringLiteral("AND NOMBRE LIKE '%O''Hara%' "));
    // Both boxes: the number wins.
    EXPECT_EQ(documents::busquedaCptes(QStringLiteral("Perez"), QStringLiteral("0001")),
              QStringLiteral("AND IDCOMPROBANTE LIKE '%0001%' "));
    // Blanks are not the hint, so a condition is still built. The pattern '%%' lets through every
    // name that is not null.
    EXPECT_EQ(documents::busquedaCptes(QStringLiteral("  "), QString()), QStringLiteral("AND NOMBRE LIKE '%%' "));

    // Only a leading "where" goes; one inside a sub-select stays.
    EXPECT_EQ(documents::quitaWhereInicial(QStringLiteral("where CUENTA = '1'")), QStringLiteral(" CUENTA = '1'"));
    EXPECT_EQ(documents::quitaWhereInicial(QStringLiteral("CUENTA IN (SELECT C FROM T WHERE X = 1)")),
              QStringLiteral("CUENTA IN (SELECT C FROM T WHERE X = 1)"));
    // The leading word must be exactly "where". A column name that merely begins with those
    // letters is left whole.
    EXPECT_EQ(documents::quitaWhereInicial(QStringLiteral("whereabouts = 1")), QStringLiteral("whereabouts = 1"));
}

TEST(PickerConsulta, SentenciaPorTipoYModo) {
    // Default settings, for the statements that should not depend on any option. The arguments of
    // sentenciaConsultaCptes are, in order: type, pending mode, transport mode, search condition,
    // caller's condition, date limit and settings.
    const AjustesConsultaCptes nada;
    // Pending purchase notes with a blank filter: no AND before the order.
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("RMC"), true, false, QString(), QStringLiteral("  "), {}, nada),
              QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM "
                             "C_RemitosPendientes with(nolock) WHERE TC = 'RMC'  ORDER BY IDCOMPROBANTE DESC"));
    // Purchase orders with the caller's condition.
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("OC"), false, false, QString(), QStringLiteral(" CUENTA = '7'"), {}, nada),
              QStringLiteral(" SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, "
                             "Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = 'OC' AND (APROBADO = 1) AND "
                             "(FINALIZADO = 0) AND (ANULADA = 0) AND  CUENTA = '7' ORDER BY IDCOMPROBANTE DESC"));
    // A code no case names.
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("ND"), false, false, QStringLiteral("AND NOMBRE LIKE '%a%' "), {}, {}, nada),
              QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'ND'AND NOMBRE LIKE '%a%'  ORDER BY  "
                             "fecha DESC, idcomprobante desc  "));
    // This type is read from MV_ASIENTOS instead of V_MV_CPTE, limited to SECUENCIA = 1 and with
    // its own order.
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("NCPE"), false, false, QString(), {}, {}, nada),
              QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = 'NCPE' AND SECUENCIA = 1 ORDER BY "
                             "SUCURSAL, NUMERO, LETRA DESC"));
    // Settings: cash notes in any case, prepared orders trimmed, approved quotations.
    AjustesConsultaCptes a;
    // The settings in this object pile up: each later step keeps those set before it, so moving a
    // step changes what the statements after it are built from.
    a.usaRemitoContado = QStringLiteral("si");
    // Only the beginning is compared. The blank OBSERVACIONES column comes with a caller's
    // condition here; the call below without a condition does not have it.
    EXPECT_TRUE(sentenciaConsultaCptes(QStringLiteral("RM"), true, false, {}, QStringLiteral("X=1"), {}, a)
                    .startsWith(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                                               "Importe, '' AS OBSERVACIONES FROM V_RemitosPendientes")));
    // Where the view of pending notes carries each note's complement, both
    // of its statements read it.
    a.remitosPendientesConComplemento = true;
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("RM"), true, false, {}, {}, {}, a),
              QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, "
                             "Importe FROM V_RemitosPendientes with(nolock) WHERE TC = 'RM' ORDER BY IDCOMPROBANTE DESC"));
    const QString conFiltro = sentenciaConsultaCptes(QStringLiteral("RM"), true, false, {}, QStringLiteral("X=1"), {}, a);
    EXPECT_TRUE(conFiltro.startsWith(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,"
                                                    "IDCOMPLEMENTO, ID,FECHA, Importe, '' AS OBSERVACIONES FROM "
                                                    "V_RemitosPendientes")));
    // The view is found from the statement itself, so the caller need not remember which one was
    // chosen. A statement that does not read a view of pending documents gives an empty name.
    EXPECT_EQ(documents::vistaPendientesCptes(conFiltro), QStringLiteral("V_RemitosPendientes"));
    EXPECT_TRUE(documents::vistaPendientesCptes(sentenciaConsultaCptes(QStringLiteral("RM"), false, false, {}, {}, {}, a))
                    .isEmpty());
    // The blanks are deliberate: this setting must be trimmed before it is compared with SI.
    a.facturaNPPreparadas = QStringLiteral(" SI ");
    const QString np = sentenciaConsultaCptes(QStringLiteral("NP"), true, false, {}, {}, {}, a);
    // The query is wrapped in an outer SELECT because a WHERE cannot use a column computed at its
    // own level, and preparado is computed in the inner one. Only the two ends of the long
    // statement are checked.
    EXPECT_TRUE(np.startsWith(QStringLiteral(" SELECT * FROM ( SELECT *  , (Select top 1")));
    EXPECT_TRUE(np.endsWith(QStringLiteral(" AND FINALIZADA = 0 and anulada = 0) as a WHERE preparado>0 ORDER BY IDCOMPROBANTE DESC")));
    // With this setting at "no", the quotation statement below carries APROBADO = 1.
    a.npSinAprobar = QStringLiteral("no");
    // Ten days back from 15 March 2024 is 5 March. The condition begins with its own AND, so it
    // can be placed straight after the type condition, as the next statement shows.
    const QString limite = documents::limiteVigenciaCptes(10, QDate(2024, 3, 15));
    EXPECT_EQ(limite, QStringLiteral(" and fecha >= {d '2024-03-05'} "));
    PICKER_EQ(sentenciaConsultaCptes(QStringLiteral("PR"), true, false, {}, {}, limite, a),
              QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios "
                             "FROM V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR' and fecha >= {d '2024-03-05'}  AND "
                             "APROBADO = 1 ORDER BY IDCOMPROBANTE DESC"));
    // Zero days means no limit, not "today only": the result is empty and adds nothing to the
    // statement.
    EXPECT_TRUE(documents::limiteVigenciaCptes(0, QDate(2024, 3, 15)).isEmpty());
    // The transport list ignores type and search.
    EXPECT_TRUE(sentenciaConsultaCptes(QStringLiteral("RM"), false, true, QStringLiteral("AND X"), {}, {}, nada)
                    .endsWith(QStringLiteral("dbo.V_MV_Stock.IDCOMPLEMENTO")));
}

TEST(PickerConsulta, ColumnasImagenesYRespuestas) {
    EXPECT_EQ(documents::columnasCptes(QStringLiteral("RM-T")).size(), 5u);
    // The third column differs by type: it holds the document number for OC, but CUENTA in the set
    // used for unknown types. The rows built for a type must follow the same positions, as the OC
    // row in FilasPorTipo does with its number in text 2.
    EXPECT_EQ(documents::columnasCptes(QStringLiteral("oc"))[2].first, QStringLiteral("COMPROBANTE"));
    EXPECT_EQ(documents::columnasCptes(QStringLiteral("XX"))[2].first, QStringLiteral("CUENTA"));
    EXPECT_EQ(documents::indiceImagenCpte(QStringLiteral("fc")), 4);
    EXPECT_EQ(documents::indiceImagenCpte(QStringLiteral(" FC ")), 4);
    // A code without a picture of its own falls back to 8. Blanks and case are ignored for the
    // known ones.
    EXPECT_EQ(documents::indiceImagenCpte(QStringLiteral("XYZ")), 8);

    // The same row is used for several types below, because what a position means depends on the
    // type of document being picked.
    const QStringList fila{QStringLiteral("f"), QStringLiteral("0001A"), QStringLiteral("3"), QStringLiteral("n"),
                           QString(), QStringLiteral("10")};
    // For a sales invoice, position 1 gives the number and position 2 the complement. No supplier
    // is answered, which is not the same as answering an empty one.
    auto r = documents::aceptarCpte(QStringLiteral("FC"), fila, {});
    EXPECT_EQ(r.nroComprobante, QStringLiteral("0001A"));
    // value_or keeps a missing answer as a plain failed comparison instead of an exception.
    EXPECT_EQ(r.idComplemento.value_or(QString()), QStringLiteral("3"));
    EXPECT_FALSE(r.proveedor.has_value());
    // For FCC the same position 2 is the supplier, and there is no complement.
    r = documents::aceptarCpte(QStringLiteral("FCC"), fila, {});
    EXPECT_EQ(r.proveedor.value_or(QString()), QStringLiteral("3"));
    EXPECT_FALSE(r.idComplemento.has_value());
    // T3 has its number in position 0, so the answer is "f" and not "0001A".
    r = documents::aceptarCpte(QStringLiteral("T3"), fila, {});
    EXPECT_EQ(r.nroComprobante, QStringLiteral("f"));
    // Ticked rows replace the number of the selected one: A and B are joined as "A,B". One
    // complement cannot describe several documents, and "0" is answered.
    r = documents::aceptarCpte(QStringLiteral("OC"), fila, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(r.nroComprobante, QStringLiteral("A,B"));
    EXPECT_EQ(r.idComplemento.value_or(QString()), QStringLiteral("0"));
    // No selected row answers nothing, ticked rows or not.
    EXPECT_TRUE(documents::aceptarCpte(QStringLiteral("OC"), {}, {QStringLiteral("A")}).nroComprobante.isEmpty());
}

// A row of a result as a map; a missing name raises 3265.
documents::LectorCampoCpte pickerFila(QHash<QString, vb::Value> campos) {
    // The map is captured by copy, so a reader keeps the values it was built with. After changing
    // a field, the test has to build a new reader.
    return [campos](const QString& n) {
        // QHash finds keys by exact case, while field names in a result set are matched in any
        // case, so the keys are walked one by one.
        for (auto it = campos.begin(); it != campos.end(); ++it)
            if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                return it.value();
        // Raising the error, instead of returning null, lets the tests cover rows whose result
        // lacks a field: filaCpte has to cope with that and still build the row.
        throw core::VbError(3265, QStringLiteral("sin campo"));
    };
}

TEST(PickerConsulta, FilasPorTipo) {
    // Both lookups answer with fixed text, so rows can be built without a database.
    const documents::ConsultasFilaCpte sinConsultas{[](const QString&) { return QStringLiteral("Prov SA"); },
                                                    [](const QString&) { return QString(); }};
    // A pending order without preparation is not listed; with one it shows "Aprobado".
    QHash<QString, vb::Value> np{{QStringLiteral("TC"), QStringLiteral("NP")},
                                 {QStringLiteral("FechaPreparacion"), vb::Value::null()},
                                 {QStringLiteral("fecha"), vb::Value(QDate(2024, 3, 5))},
                                 {QStringLiteral("IdComprobante"), QStringLiteral("0001")},
                                 {QStringLiteral("Importe"), 12.5}};
    // The preparation date is null, so the pending order gives no row at all.
    EXPECT_FALSE(documents::filaCpte(QStringLiteral("NP"), true, false, pickerFila(np), sinConsultas).has_value());
    np[QStringLiteral("FechaPreparacion")] = vb::Value(QDate(2024, 3, 6));
    const auto f = documents::filaCpte(QStringLiteral("NP"), true, false, pickerFila(np), sinConsultas);
    // Checked first because the lines below read through the optional.
    ASSERT_TRUE(f.has_value());
    // The expected picture is looked up by name, so this check does not depend on its position in
    // the list.
    EXPECT_EQ(f->imagen, documents::indiceImagenCpte(QStringLiteral("Aprobado")));
    EXPECT_EQ(f->textos[0], QStringLiteral("05/03/24"));   // no FechaHora_Grabacion in the result
    EXPECT_EQ(f->textos[1], QStringLiteral("0001"));
    EXPECT_TRUE(f->comentarioResaltado);
    // Amounts are shown with a decimal comma: 12.5 becomes "12,5".
    EXPECT_EQ(f->textos[5], QStringLiteral("12,5"));

    // A purchase order under guarantee and void shows "Anulado".
    QHash<QString, vb::Value> oc{{QStringLiteral("Garantia"), true}, {QStringLiteral("anulada"), true},
                                 {QStringLiteral("Cuenta"), QStringLiteral("P1")}, {QStringLiteral("nombre"), QStringLiteral("Prov")},
                                 {QStringLiteral("IdComprobante"), QStringLiteral("0009")}};
    const auto o = documents::filaCpte(QStringLiteral("OC"), false, false, pickerFila(oc), sinConsultas);
    // Both marks are true in this row, and the void one decides the picture.
    EXPECT_EQ(o->imagen, 2);
    // Account and name share one text, separated by a blank.
    EXPECT_EQ(o->textos[1], QStringLiteral("P1 Prov"));
    EXPECT_EQ(o->textos[2], QStringLiteral("0009"));

    // A purchase document puts its amount in sub-item 4 and leaves the last column empty.
    QHash<QString, vb::Value> fcc{{QStringLiteral("Importe"), 3}, {QStringLiteral("Cuenta"), QStringLiteral("P1")}};
    const auto c = documents::filaCpte(QStringLiteral("FCC"), false, false, pickerFila(fcc), sinConsultas);
    // A whole amount is shown without decimals. The row map holds only the amount and the account,
    // so the other fields this type reads may be missing without an error.
    EXPECT_EQ(c->textos[4], QStringLiteral("3"));
    EXPECT_TRUE(c->textos[5].isEmpty());
}

} // namespace
