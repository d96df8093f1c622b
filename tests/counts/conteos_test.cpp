// Storing counts cell by cell, the merge of a repeated article, the shared
// count store of the collector import, and deleting lines.
#include "planilla_fixture.h"

#include "counts/diferencia.h"
#include "counts/sentencias.h"

namespace {

using planillatest::cod25;
using planillatest::num;

class ConteosPlanilla : public planillatest::PlanillaEnMotores {
protected:
    // Sheet 12 opened with lines of 101 (stock 10, count 4) and 102 (stock 3).
    void abre() {
        cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
        id101_ = linea(12, QStringLiteral("101"), 10, 4);
        id102_ = linea(12, QStringLiteral("102"), 3);
        p_->IdInventario = QStringLiteral("12");
        p_->AsignarDatos();
        ASSERT_EQ(grilla_.Rows(), 3);
        grilla_.setCols(12);
    }
    double de(qint64 id, const char* columna) {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE ID = %2").arg(QString::fromLatin1(columna)).arg(id));
    }
    // A new last row as the load and the collectors prepare it.
    void nuevaFila(const QString& articulo, const QString& conteo1, const QString& conteo2 = QStringLiteral("0")) {
        const int r = grilla_.Rows();
        fila(r, {articulo, QStringLiteral("desc"), QStringLiteral("UN"), QStringLiteral("10"), conteo1, conteo2, QString(),
                 QString(), QString(), QString(), QStringLiteral("1")});
        grilla_.setRow(r);
        p_->TxtEdit.Text = articulo;
        p_->TxtEdit.DataField = QStringLiteral("IDARTICULO");
    }
    qint64 id101_ = 0, id102_ = 0;
};

TEST_P(ConteosPlanilla, ATypedCountUpdatesItsLineWithTheDifference) {
    ASSERT_TRUE(listo());
    abre();
    grilla_.setRow(1);
    grilla_.setCol(5);
    p_->TxtEdit.Text = QStringLiteral("12,5");
    p_->txtEditKeyDown(13);
    ASSERT_FALSE(p_->ErrorValidacion);
    EXPECT_DOUBLE_EQ(de(id101_, "CONTEO1"), 12.5);
    EXPECT_DOUBLE_EQ(de(id101_, "DIFERENCIA"), 2.5);
    // The move: the next row, which has an article, at its first count.
    EXPECT_EQ(grilla_.Row(), 2);
    EXPECT_EQ(grilla_.Col(), 5);
    // A count the cell cannot hold is refused: the stored one stays.
    grilla_.setRow(1);
    grilla_.setCol(5);
    p_->TxtEdit.Text = QStringLiteral("1234567890123");
    ui_->answer(ui::OK);
    p_->txtEditKeyDown(13);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_DOUBLE_EQ(de(id101_, "CONTEO1"), 12.5);
    ASSERT_EQ(mensajes().size(), 1u);
    // The key and fields that are not columns of the lines write nothing.
    p_->TxtEdit.DataField = QStringLiteral("ID");
    p_->UpdateaCampo(p_->TxtEdit, false);
    p_->TxtEdit.DataField = QStringLiteral("Descripcion");
    p_->TxtEdit.Text = QStringLiteral("x'; DELETE PL_CONTARIOS; --");
    p_->UpdateaCampo(p_->TxtEdit, false);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 2);
    EXPECT_TRUE(mensajes().empty());
}

// A typed count stores the line's difference as the count less the stock
// the line holds, to the four decimals a line keeps, whatever the grid
// shows of it (two decimals): a weighed article's 20,698 counted as 20
// leaves -0,698, which the closing posts. A count of more decimals than a
// line keeps is refused with a word, not stored as another number.
TEST_P(ConteosPlanilla, ATypedCountStoresItsDifferenceFromTheStoredNumbers) {
    ASSERT_TRUE(listo());
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    const qint64 pesado = linea(12, QStringLiteral("101"), 20.698);
    const qint64 vacio = linea(12, QStringLiteral("102"), 0);
    p_->IdInventario = QStringLiteral("12");
    p_->AsignarDatos();
    ASSERT_EQ(grilla_.Rows(), 3);
    const struct {
        int fila, col;
        const char* tecleado;
        qint64 id;
        const char* columna;
        double conteo, diferencia;
    } casos[] = {
        {1, 5, "20", pesado, "CONTEO1", 20, -0.698},
        {1, 6, "19,5", pesado, "CONTEO2", 19.5, -1.198},
        {1, 6, "0", pesado, "CONTEO2", 0, -0.698},
        {2, 5, "2,345", vacio, "CONTEO1", 2.345, 2.345},
        {2, 5, "6,2346", vacio, "CONTEO1", 6.2346, 6.2346},
        {2, 5, "-0,0001", vacio, "CONTEO1", -0.0001, -0.0001},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        grilla_.setRow(c.fila);
        grilla_.setCol(c.col);
        p_->TxtEdit.Text = QString::fromUtf8(c.tecleado);
        p_->txtEditKeyDown(13);
        ASSERT_FALSE(p_->ErrorValidacion);
        EXPECT_DOUBLE_EQ(de(c.id, c.columna), c.conteo);
        EXPECT_DOUBLE_EQ(de(c.id, "DIFERENCIA"), c.diferencia);
        EXPECT_EQ(grilla_.TextMatrix(c.fila, counts::col::Diferencia), counts::textoDiferencia(c.diferencia));
    }
    EXPECT_TRUE(mensajes().empty());
    // More decimals than the line keeps: refused, and the line as it was.
    grilla_.setRow(2);
    grilla_.setCol(5);
    p_->TxtEdit.Text = QStringLiteral("0,00004");
    ui_->answer(ui::OK);
    p_->txtEditKeyDown(13);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_DOUBLE_EQ(de(vacio, "CONTEO1"), -0.0001);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8(counts::kMensajeConteoDecimales));
}

// The set form recomputes every line of one sheet from what it stores, and
// no line of another sheet; a count or a stock written with it in the
// same statement is the one it uses.
TEST_P(ConteosPlanilla, TheDifferenceWriterComputesEveryLineFromItsStoredNumbers) {
    ASSERT_TRUE(listo());
    cabecera(12);
    cabecera(13);
    const qint64 a = linea(12, QStringLiteral("101"), 20.698, 20);
    const qint64 b = linea(12, QStringLiteral("102"), 3.5, 1, 2.25);
    const qint64 otra = linea(13, QStringLiteral("101"), 5, 1);
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET DIFERENCIA = 99"));
    sql(counts::sqlDiferenciaPlanilla(12));
    EXPECT_DOUBLE_EQ(de(a, "DIFERENCIA"), -0.698);
    EXPECT_DOUBLE_EQ(de(b, "DIFERENCIA"), -1.25);
    EXPECT_DOUBLE_EQ(de(otra, "DIFERENCIA"), 99);
    sql(counts::sqlDiferenciaLinea(otra));
    EXPECT_DOUBLE_EQ(de(otra, "DIFERENCIA"), -4);
    // A new stock written with its difference, as "Leer Stock" and a new
    // date write it: the counts stay, the difference follows the stock.
    sql(counts::sqlStockLinea(QStringLiteral("0.3333"), b));
    EXPECT_DOUBLE_EQ(de(b, "STOCK"), 0.3333);
    EXPECT_DOUBLE_EQ(de(b, "DIFERENCIA"), 1.9167);
    EXPECT_DOUBLE_EQ(counts::diferenciaLinea(1, 2.25, 0.3333), 1.9167);
    EXPECT_DOUBLE_EQ(counts::diferenciaLinea(20, 0, 20.698), -0.698);
    // An imported count, added to a weighed line and stored as a new one:
    // the difference each stores is the one the result tells.
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const counts::ResultadoConteo sumado =
        counts::SumaConteo(cn, 12, counts::ConteoArticulo{QStringLiteral("101"), QStringLiteral("UN"), 0, 0.002, 1}, true, false);
    EXPECT_DOUBLE_EQ(de(a, "CONTEO1"), 20.002);
    EXPECT_DOUBLE_EQ(de(a, "DIFERENCIA"), -0.696);
    EXPECT_DOUBLE_EQ(sumado.diferencia, -0.696);
    const counts::ResultadoConteo nuevo =
        counts::SumaConteo(cn, 12, counts::ConteoArticulo{QStringLiteral("103"), QStringLiteral("UN"), 7.125, 7.1, 1}, false, false);
    EXPECT_DOUBLE_EQ(de(nuevo.id, "CONTEO2"), 7.1);
    EXPECT_DOUBLE_EQ(de(nuevo.id, "DIFERENCIA"), -0.025);
    EXPECT_DOUBLE_EQ(nuevo.diferencia, -0.025);
}

// Another workstation closes, merges or deletes the sheet while this window
// still shows it open: a typed count, a new line and the header store are
// refused with the sheet's state, and the header is never opened again.
TEST_P(ConteosPlanilla, ASheetClosedOrMergedElsewhereTakesNoTypedCountAndIsNotReopened) {
    ASSERT_TRUE(listo());
    const struct {
        const char* estado;
        const char* mensaje;
    } casos[] = {
        {"FINALIZADA = 1, CONSOLIDADO = 34", "La planilla 12 fue consolidada en la planilla 34: ya no admite conteos."},
        {"FINALIZADA = 1, CONSOLIDADO = -1, AJUSTESTOCK = 'X0000001'",
         "La planilla 12 ya fue cerrada (AJP X0000001): ya no admite conteos."},
        {"CONSOLIDADO = -2", "La planilla 12 tiene un cierre en curso o sin terminar: no admite conteos."},
        {nullptr, "La planilla 12 ya no existe: otra estación la borró."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        sql(QStringLiteral("DELETE FROM PL_CONTARIOScab"));
        sql(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        abre();
        ASSERT_FALSE(p_->PlanillaFinalizada);
        ui_->clear();
        if (c.estado)
            sql(QStringLiteral("UPDATE PL_CONTARIOScab SET %1 WHERE IDINVENTARIO = 12").arg(QString::fromLatin1(c.estado)));
        else
            sql(QStringLiteral("DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12"));
        const auto cabeza = [this] {
            return std::pair{numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")),
                             numero(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12"))};
        };
        const auto antes = cabeza();
        // Each refusal leaves a closed or merged sheet shown read-only, as
        // stored; a deleted one stays as it was shown. The next write is
        // tried as if the window had not known yet.
        const auto soloLectura = [&] {
            EXPECT_EQ(p_->PlanillaFinalizada, c.estado != nullptr);
            EXPECT_EQ(p_->controles.cerrarHabilitado, c.estado == nullptr);
            p_->PlanillaFinalizada = false;
        };

        // A typed count on a stored line.
        grilla_.setRow(1);
        grilla_.setCol(5);
        p_->TxtEdit.Text = QStringLiteral("9");
        ui_->answer(ui::OK);
        p_->txtEditKeyDown(13);
        EXPECT_TRUE(p_->ErrorValidacion);
        EXPECT_DOUBLE_EQ(de(id101_, "CONTEO1"), 4);
        soloLectura();
        // A new article's line.
        p_->ErrorValidacion = false;
        nuevaFila(QStringLiteral("103"), QStringLiteral("2"));
        ui_->answer(ui::OK);
        p_->UpdateaCampo(p_->TxtEdit, true);
        EXPECT_TRUE(p_->ErrorValidacion);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 2);
        soloLectura();
        // The header.
        if (c.estado)
            ui_->answer(ui::OK);
        const bool grabado = p_->ActualizaEncabezado(QStringLiteral("V"));
        EXPECT_EQ(grabado, c.estado == nullptr);   // a deleted sheet is stored again as new
        if (c.estado) {
            EXPECT_EQ(cabeza(), antes);
        }
        const auto m = mensajes();
        ASSERT_EQ(m.size(), c.estado ? 3u : 2u);
        EXPECT_EQ(m[0].text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(m[1].text, QString::fromUtf8(c.mensaje));
        if (c.estado) {
            EXPECT_EQ(m[2].text, QString::fromUtf8(c.mensaje) + QStringLiteral("\r\nNo se grabó el encabezado."));
        }
    }
}

TEST_P(ConteosPlanilla, ANewArticleIsInsertedAndItsIdWrittenBack) {
    ASSERT_TRUE(listo());
    abre();
    nuevaFila(QStringLiteral("103"), QStringLiteral("2"));
    p_->UpdateaCampo(p_->TxtEdit, true);
    const qint64 id = qint64(numero(QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDARTICULO = '%1'").arg(cod25(QStringLiteral("103")))));
    EXPECT_EQ(grilla_.TextMatrix(3, 8), QString::number(id));
    EXPECT_DOUBLE_EQ(de(id, "DIFERENCIA"), -8);
    EXPECT_DOUBLE_EQ(de(id, "COSTO"), 1);
}

TEST_P(ConteosPlanilla, ARepeatedArticleIsAddedToItsLineAndTheRowRemoved) {
    ASSERT_TRUE(listo());
    abre();
    nuevaFila(QStringLiteral("101"), QStringLiteral("3"));
    p_->UpdateaCampo(p_->TxtEdit, true);
    EXPECT_EQ(grilla_.Rows(), 3);
    EXPECT_EQ(grilla_.Row(), 1);
    EXPECT_EQ(num(grilla_.TextMatrix(1, 5)), 7);
    EXPECT_EQ(num(grilla_.TextMatrix(1, 7)), -3);
    EXPECT_DOUBLE_EQ(de(id101_, "CONTEO1"), 7);
    EXPECT_DOUBLE_EQ(de(id101_, "DIFERENCIA"), -3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 2);

    // Into count 2; a sum of 0 too leaves the line's difference as its
    // count less its stock, whatever the line held before.
    p_->optConteo1 = false;
    nuevaFila(QStringLiteral("102"), QStringLiteral("0"), QStringLiteral("0"));
    sql(QStringLiteral("UPDATE PL_CONTARIOS SET DIFERENCIA = 99 WHERE ID = %1").arg(id102_));
    p_->UpdateaCampo(p_->TxtEdit, false);
    EXPECT_DOUBLE_EQ(de(id102_, "DIFERENCIA"), -3);
    p_->optPersonalizada = true;
    nuevaFila(QStringLiteral("102"), QStringLiteral("0"));
    p_->UpdateaCampo(p_->TxtEdit, false);
    EXPECT_DOUBLE_EQ(de(id102_, "DIFERENCIA"), -3);
    EXPECT_EQ(grilla_.Rows(), 3);
}

TEST_P(ConteosPlanilla, ARepeatedArticleInsertedMidGridRemovesItsOwnRow) {
    ASSERT_TRUE(listo());
    abre();
    // An inserted row in the middle (the grid's Insert key), then the last row.
    grilla_.AddItem(QString(), 2);
    fila(2, {QStringLiteral("102"), QString(), QStringLiteral("UN"), QStringLiteral("3"), QStringLiteral("5")});
    grilla_.setRow(2);
    p_->TxtEdit.Text = QStringLiteral("102");
    p_->TxtEdit.DataField = QStringLiteral("IdArticulo");
    p_->UpdateaCampo(p_->TxtEdit, false);
    ASSERT_EQ(grilla_.Rows(), 3);
    EXPECT_EQ(grilla_.TextMatrix(2, 8), QString::number(id102_));
    EXPECT_EQ(grilla_.Row(), 2);
    EXPECT_DOUBLE_EQ(de(id102_, "CONTEO1"), 5);
    EXPECT_DOUBLE_EQ(de(id102_, "DIFERENCIA"), 2);
}

TEST_P(ConteosPlanilla, ALineOffTheGridPageIsStillCountedOnce) {
    ASSERT_TRUE(listo());
    abre();
    const qint64 lejos = linea(12, QStringLiteral("103"), 1, 1);   // stored, not on the grid
    nuevaFila(QStringLiteral("103"), QStringLiteral("4"));
    p_->UpdateaCampo(p_->TxtEdit, true);
    EXPECT_DOUBLE_EQ(de(lejos, "CONTEO1"), 5);
    EXPECT_DOUBLE_EQ(de(lejos, "DIFERENCIA"), 4);
    EXPECT_EQ(grilla_.Rows(), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 3);
}

TEST_P(ConteosPlanilla, SumaConteoWorksInsideTheCallersTransaction) {
    ASSERT_TRUE(listo());
    cabecera(12);
    const qint64 id = linea(12, QStringLiteral("101"), 10, 4);
    ado::Connection& cn = db::gBaseDatos().gCnn;
    cn.BeginTrans();
    counts::ConteoArticulo c{QStringLiteral("101"), QStringLiteral("UN"), 10, 2.5, 1};
    const counts::ResultadoConteo r = counts::SumaConteo(cn, 12, c, true, false);
    c.articulo = QStringLiteral("102");
    const counts::ResultadoConteo nuevo = counts::SumaConteo(cn, 12, c, false, false);
    cn.RollbackTrans();
    EXPECT_TRUE(r.sumado);
    EXPECT_EQ(r.id, id);
    EXPECT_DOUBLE_EQ(r.conteo1, 6.5);
    EXPECT_DOUBLE_EQ(r.diferencia, -3.5);
    EXPECT_FALSE(nuevo.sumado);
    EXPECT_GT(nuevo.id, id);
    EXPECT_DOUBLE_EQ(nuevo.conteo2, 2.5);
    // Rolled back with the caller's transaction.
    EXPECT_DOUBLE_EQ(de(id, "CONTEO1"), 4);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 1);
}

TEST_P(ConteosPlanilla, DeletingSelectedRowsFromTheBottomUp) {
    ASSERT_TRUE(listo());
    abre();
    nuevaFila(QStringLiteral("103"), QStringLiteral("1"));
    p_->UpdateaCampo(p_->TxtEdit, false);
    grilla_.setRows(5);   // a row without a line
    ASSERT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 3);
    grilla_.setRow(4);
    grilla_.setRowSel(2);
    ui_->answer(ui::OK);
    p_->EliminaRenglones();
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT ID FROM PL_CONTARIOS")), id101_);
    EXPECT_EQ(grilla_.Rows(), 2);
    const auto m = mensajes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().text, QStringLiteral("Proceso Finalizado!!!"));
    EXPECT_EQ(m.back().title, QStringLiteral("Aviso al Usuario"));
}

PLANILLA_ON_ENGINES(ConteosPlanilla);

} // namespace
