// Settings read at creation, and the grid cell editor.
#include "documentos_fixture.h"

#include "db/dbdll.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/textbox.h"

using namespace documentostest;

namespace {

// The number is read from the start of the text with blanks skipped, so " 6 0" gives 60 and
// "80xyz" gives 80. Halves round to the even neighbour: 35.5 gives 36 and 34.5 gives 34. Zero,
// negative or unreadable text quietly gives 100. Only a value beyond 16 bits, such as 32768 or
// -40000, also raises the out-of-range flag.
TEST(LenDescripcion, ValorDeLaConfiguracion) {
    const struct {
        const char* texto;
        int esperado;
        bool fueraDeRango;
    } casos[] = {
        {" ", 100, false},     {"", 100, false},     {"0", 100, false},      {"abc", 100, false},
        {"-5", 100, false},    {"35.5", 36, false},  {"34.5", 34, false},    {" 6 0", 60, false},
        {"80xyz", 80, false},  {"32767", 32767, false}, {"32768", 100, true}, {"-40000", 100, true},
    };
    for (const auto& c : casos) {
        // Reset for each case, so a flag raised by one cannot pass for the result of the next.
        bool fuera = false;
        EXPECT_EQ(documents::lenDescripcionDesde(QString::fromLatin1(c.texto), &fuera), c.esperado) << c.texto;
        EXPECT_EQ(fuera, c.fueraDeRango) << c.texto;
    }
}

TEST_F(ConDocumentos, AjustesLeidosAlCrear) {
    // The settings must be stored before the object is created, because that is when they are
    // read. One rate is written with a comma and the other with a point, and both are accepted as
    // decimal marks.
    cfg(QStringLiteral("PIVA"), QStringLiteral("21,5"));
    cfg(QStringLiteral("PIVARec"), QStringLiteral("10.5"));
    cfg(QStringLiteral("AsientosXStock"), QStringLiteral("si"));
    cfg(QStringLiteral("entregado_mostrador"), QStringLiteral("SI "));
    cfg(QStringLiteral("LenDescripcion"), QStringLiteral("60"));
    documents::ClsCmnCptes doc;
    EXPECT_DOUBLE_EQ(doc.TasaPIVA(), 21.5);
    EXPECT_DOUBLE_EQ(doc.TasaPIVARec(), 10.5);
    EXPECT_TRUE(doc.UsaAsientosXStock());
    EXPECT_FALSE(doc.UsaEntregadoMostrador());   // a trailing blank is not "SI"
    EXPECT_EQ(doc.gLenDesc(), 60);
    EXPECT_FALSE(doc.DebitoProveedor());
    EXPECT_FALSE(doc.esElectronica());
    EXPECT_FALSE(doc.esCreditoElectronica());
    EXPECT_EQ(doc.NPP_Cliente(), QString());
    EXPECT_EQ(doc.ErrorConfiguracion(), QString());

    // Later changes are seen only by a new object.
    bd_.exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'S' WHERE CLAVE = 'AsientosXStock'"));
    // The old object still answers with the value it read at creation. The temporary one reads
    // 'S', which is not "SI", so it answers false.
    EXPECT_TRUE(doc.UsaAsientosXStock());
    EXPECT_FALSE(documents::ClsCmnCptes().UsaAsientosXStock());

    // The setter applies the same fallback as the stored setting: 0 becomes 100.
    doc.setGLenDesc(0);
    EXPECT_EQ(doc.gLenDesc(), 100);
    doc.setGLenDesc(40);
    EXPECT_EQ(doc.gLenDesc(), 40);
}

TEST_F(ConDocumentos, SinAjustesYSinConexionValenLosValoresPorDefecto) {
    {
        // First case: the connection is open but none of these settings has been stored.
        documents::ClsCmnCptes doc;
        EXPECT_EQ(doc.TasaPIVA(), 0.0);
        EXPECT_FALSE(doc.UsaAsientosXStock());
        EXPECT_EQ(doc.gLenDesc(), 100);
    }
    // Stored before the connection closes, so the false below comes from the lost connection and
    // not from a missing row.
    cfg(QStringLiteral("AsientosXStock"), QStringLiteral("SI"));
    db::gBaseDatos().gCnn.Close();
    db::gBaseDatos().gOpenFlag = false;
    documents::ClsCmnCptes doc;
    EXPECT_FALSE(doc.UsaAsientosXStock());
    EXPECT_EQ(doc.gLenDesc(), 100);
}

TEST_F(ConDocumentos, LenDescripcionFueraDeRangoSeAvisaYElObjetoSeCrea) {
    cfg(QStringLiteral("LenDescripcion"), QStringLiteral("70000"));
    // The answer has to be queued before the object exists, because the warning is shown while it
    // is being created.
    ui_->answer(ui::OK);
    documents::ClsCmnCptes doc;
    EXPECT_EQ(doc.gLenDesc(), 100);
    const auto m = ui_->messages();
    // A fatal check, because m[0] below must not be read from an empty list.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("La configuración LenDescripcion (70000) está fuera de rango; se usa 100."));
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(doc.ErrorConfiguracion(), m[0].text);
}

TEST_F(ConDocumentos, EditorDeCeldaCampoLargoYConsultaPorEditorYColumna) {
    const documents::ClsCmnCptes doc;
    // Editor names match with blanks trimmed and in any case, as " txtedit2  " and "TXTAUX3" show.
    // A column or editor without an entry gives an empty field, length 0 and an empty tag.
    const struct {
        const char* editor;
        int columna;
        const char* campo;
        int largo;
        const char* tag;
    } casos[] = {
        {"TxtEdit", 0, "IdTarea", 4, "v_ta_tareas"},
        {"TxtEdit", 4, "Total", 0, ""},
        {" txtedit2  ", 0, "IdArticulo", 35, "v_ma_articulos"},
        {"TXTAUX3", 6, "IdDepositoArt", 4, "V_TA_DEPOSITO"},
        {"TxtAux1", 15, "Ud_Pr", 4, "V_TA_UNIDAD"},
        {"TxtEdit2", 9, "", 0, ""},
        {"TxtEdit2", 41, "", 0, ""},
        {"TxtEdit2", 122, "porcentaje_cantidad", 0, ""},
        {"TxtEdit3", 0, "OCDescripcion", 200, "MA_CUENTAS/SOLOIMPUTABLES"},
        {"TxtEdit3", 3, "", 0, ""},
        {"TxtEdit1", 0, "", 0, ""},
    };
    for (const auto& c : casos) {
        ctl::TextBox t;
        t.setObjectName(QString::fromLatin1(c.editor));
        // Old values are loaded first, so the cases that expect empty results prove that the
        // method clears the editor and does not merely leave it alone.
        t.setDataField(QStringLiteral("viejo"));
        t.setMaxLength(9);
        t.setTag(QStringLiteral("viejo"));
        doc.TextPropiedades(t, c.columna);
        EXPECT_EQ(t.DataField(), QString::fromLatin1(c.campo)) << c.editor << " " << c.columna;
        EXPECT_EQ(t.MaxLength(), c.largo) << c.editor << " " << c.columna;
        EXPECT_EQ(t.Tag(), QString::fromLatin1(c.tag)) << c.editor << " " << c.columna;
    }
}

TEST_F(ConDocumentos, MostrarUnaColumnaLaDejaEnMilTwipsYNuncaFalla) {
    const documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    g.setCols(5);
    g.setColWidth(3, 0);
    // The column starts hidden, with width 0. Showing it sets 1000 even though 40 is passed as the
    // last argument.
    doc.SetColVisible(&g, 3, true, 40);
    EXPECT_EQ(g.ColWidth(3), 1000);
    doc.SetColVisible(&g, 3, false);
    // Hiding a column that is already hidden changes nothing.
    doc.SetColVisible(&g, 3, false);
    EXPECT_EQ(g.ColWidth(3), 0);
    doc.SetColVisible(&g, 99, true);   // out of range: nothing happens
    doc.SetColVisible(nullptr, 1, true);
    // Painting must be on again at the end, also after the call with a column that does not exist.
    EXPECT_TRUE(g.Redraw());
}

} // namespace
