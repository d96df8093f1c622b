// Edit locks of the sheets: the test before opening, the take-over, taking
// a lock atomically from two workstations, and releasing.
#include "counts/carga.h"
#include "counts/revalorizacion.h"
#include "planilla_fixture.h"

#include <functional>

namespace {

class BloqueosPlanilla : public planillatest::PlanillaEnMotores {
protected:
    QString yo() const { return p_->duenoBloqueo(); }
};

TEST_P(BloqueosPlanilla, FreeOrOwnSheetsOpenWithoutAQuestion) {
    ASSERT_TRUE(listo());
    p_->Equipo = QStringLiteral("CAJA1");
    p_->IdInventario = QStringLiteral("5");
    EXPECT_FALSE(p_->EstaBloqueado());   // no row
    bloqueo(5, QString());
    EXPECT_FALSE(p_->EstaBloqueado());   // NULL holder
    sql(QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO = ''"));
    EXPECT_FALSE(p_->EstaBloqueado());   // empty holder
    sql(QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO = 'caja1|clara'"));
    EXPECT_FALSE(p_->EstaBloqueado());   // this user here, another case
    EXPECT_TRUE(mensajes().empty());
    EXPECT_EQ(p_->IdInventario, QStringLiteral("5"));
}

TEST_P(BloqueosPlanilla, AnotherHolderIsRefusedOrAskedAndTheNumberMovesOn) {
    ASSERT_TRUE(listo());
    p_->Equipo = QStringLiteral("CAJA1");
    bloqueo(15, QStringLiteral("CAJA2|CLARA"));   // the same user at another computer
    p_->IdInventario = QStringLiteral("15");
    ui_->answer(ui::OK);
    EXPECT_TRUE(p_->EstaBloqueado());
    auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El usuario: CAJA2|CLARA, esta modificando este comprobante!\r\nNo puede modificarlo!"));
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    EXPECT_EQ(p_->IdInventario, QStringLiteral("16"));

    // An administrator is asked; No refuses like any other user.
    p_->Usuario = QStringLiteral("JEFE");
    p_->IdInventario = QStringLiteral("15");
    ui_->answer(ui::No);
    EXPECT_TRUE(p_->EstaBloqueado());
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El usuario: CAJA2|CLARA, esta modificando este comprobante!\r\nDesea modificarlo?"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[0].defaultButton, 1);
    EXPECT_EQ(p_->IdInventario, QStringLiteral("16"));

    // Yes takes the sheet over: the lock names the administrator from then on.
    p_->IdInventario = QStringLiteral("15");
    ui_->answer(ui::Yes);
    EXPECT_FALSE(p_->EstaBloqueado());
    EXPECT_TRUE(p_->BloqueoTomado);
    EXPECT_TRUE(p_->TomaBloqueo(15));
    EXPECT_EQ(duenoDe(15), QStringLiteral("CAJA1|JEFE"));
}

TEST_P(BloqueosPlanilla, TwoWorkstationsNeverBothHoldOneSheet) {
    ASSERT_TRUE(listo());
    db::DB_Dll otra;
    bd_.abre(otra);
    ASSERT_TRUE(otra.gOpenFlag);
    ctl::FlexGrid grillaB;
    counts::Planilla b(grillaB, otra);
    p_->Equipo = QStringLiteral("CAJA1");
    b.Equipo = QStringLiteral("CAJA2");
    p_->IdInventario = b.IdInventario = QStringLiteral("8");
    // Both pass the test before either takes the lock.
    EXPECT_FALSE(p_->EstaBloqueado());
    EXPECT_FALSE(b.EstaBloqueado());
    QString holder;
    EXPECT_TRUE(p_->TomaBloqueo(8));
    EXPECT_FALSE(b.TomaBloqueo(8, &holder));
    EXPECT_EQ(holder, QStringLiteral("CAJA1|CLARA"));
    EXPECT_EQ(otra.gCnn.Errors().Count(), 0);   // the duplicate key is not left behind
    EXPECT_TRUE(p_->TomaBloqueo(8));              // taking it again is harmless
    // Released, the row stays free: the other workstation takes it, and then
    // the first one can no longer.
    p_->LiberaBloqueos();
    EXPECT_TRUE(duenoDe(8).isEmpty());
    EXPECT_TRUE(b.TomaBloqueo(8));
    EXPECT_EQ(duenoDe(8), QStringLiteral("CAJA2|CLARA"));
    EXPECT_FALSE(p_->TomaBloqueo(8, &holder));
    EXPECT_EQ(holder, QStringLiteral("CAJA2|CLARA"));
    otra.gCnn.Close();
}

// A database made before sessions were recorded beside the locks still
// locks by the lock row alone, on a free sheet and on a released one.
TEST_P(BloqueosPlanilla, WithoutTheSessionTableTheLockRowAloneLocks) {
    ASSERT_TRUE(listo());
    sql(QStringLiteral("DROP TABLE AUX_BLOQUEO_SESION"));
    p_->Equipo = QStringLiteral("CAJA1");
    EXPECT_TRUE(p_->TomaBloqueo(9));
    bloqueo(10, QString());
    EXPECT_TRUE(p_->TomaBloqueo(10));
    EXPECT_EQ(duenoDe(9).toStdString(), "CAJA1|CLARA");
    EXPECT_EQ(duenoDe(10).toStdString(), "CAJA1|CLARA");
    EXPECT_TRUE(mensajes().empty());
    EXPECT_EQ(db::gBaseDatos().gCnn.Errors().Count(), 0);
}

TEST_P(BloqueosPlanilla, ReleasingFreesOnlyThisOwnersLocks) {
    ASSERT_TRUE(listo());
    p_->Equipo = QStringLiteral("CAJA1");
    bloqueo(1, QStringLiteral("CAJA1|CLARA"));
    bloqueo(2, QStringLiteral("CAJA1|CLARA"));
    bloqueo(3, QStringLiteral("CAJA2|CLARA"));
    p_->LiberaBloqueos();
    EXPECT_TRUE(duenoDe(1).isEmpty());
    EXPECT_TRUE(duenoDe(2).isEmpty());
    EXPECT_EQ(duenoDe(3), QStringLiteral("CAJA2|CLARA"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")), 3);
}

// Every write into a sheet whose lock names another workstation is refused
// inside its own transaction, naming the holder, and stores nothing; the
// sheet is then shown read-only here.
TEST_P(BloqueosPlanilla, EveryWriteIntoASheetAnotherWorkstationHoldsIsRefusedNamingIt) {
    ASSERT_TRUE(listo());
    p_->Equipo = QStringLiteral("CAJA1");
    cabecera(30);
    const qint64 id = linea(30, QStringLiteral("101"), 10, 4);
    bloqueo(30, QStringLiteral("CAJA2|CLARA"));
    const QString aviso = QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla 30 en otra estación de trabajo y la está "
                                         "modificando: en esta estación ya no puede modificarse.");
    // The commands without the window's sheet hand back who holds it now.
    counts::RechazoPlanilla rechazo;
    const counts::CabeceraPlanilla cab{QStringLiteral("30"), QStringLiteral("31/01/2024"), QStringLiteral("1"),
                                       p_->duenoBloqueo(), &rechazo};
    // The sheet's stored line in grid row 1, and a new article's count in row 2.
    const auto grilla = [&] {
        p_->InicializaGrids();
        fila(1, {QStringLiteral("101"), QString(), QStringLiteral("UN"), QStringLiteral("10"), QStringLiteral("4")});
        grilla_.setTextMatrix(1, counts::col::Id, QString::number(id));
        fila(2, {QStringLiteral("102"), QString(), QStringLiteral("UN"), QStringLiteral("0"), QStringLiteral("5")});
        grilla_.setRow(1);
        grilla_.setRowSel(1);
    };
    struct Caso {
        const char* escritura;
        std::function<void()> escribe;
        QString mensaje;
        bool confirma = false;
    };
    const Caso casos[] = {
        {"header", [&] { p_->ActualizaEncabezado(QStringLiteral("V")); }, aviso + QStringLiteral("\r\nNo se grabó el encabezado.")},
        {"observations", [&] { p_->GrabaObservaciones(30, QStringLiteral("otra")); },
         aviso + QStringLiteral("\r\nNo se grabaron las observaciones.")},
        {"Delete", [&] { p_->EliminaRenglones(); }, aviso + QStringLiteral("\r\nNo se eliminó ningún renglón.")},
        {"Borrar", [&] { p_->ActualizarDatos(); }, aviso + QStringLiteral("\r\nNo se borró la planilla.")},
        {"Insert",
         [&] {
             grilla_.setRow(2);
             grilla_.setCol(counts::col::Conteo1);
             p_->TxtEdit.DataField = QStringLiteral("Conteo1");
             p_->TxtEdit.Text = QStringLiteral("5");
             p_->UpdateaCampo(p_->TxtEdit, false);
         },
         aviso + QStringLiteral("\r\nNo se grabó el conteo.")},
        {"date change", [&] { p_->RecalculaStock(); }, aviso + QStringLiteral("\r\nNo se grabó ningún cambio.")},
        {"Cargar >>>", [&] { counts::CargarArticulos(*p_); }, aviso + QStringLiteral("\r\nNo se grabó el encabezado.")},
        {"Leer Stock", [&] { counts::LeerStock(*p_); },
         QStringLiteral("No se pudo leer el stock de la planilla.\n") + aviso + QStringLiteral("\nLa planilla quedó como estaba.")},
        {"revaluation", [&] { counts::RevalorizaCostoActual(cab); },
         QStringLiteral("No se pudo revalorizar la planilla.\n") + aviso + QStringLiteral("\nLa planilla quedó como estaba."), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escritura);
        p_->IdInventario = QStringLiteral("30");
        p_->Fecha = QStringLiteral("01/02/2024");
        p_->IdDeposito = QStringLiteral("1");
        p_->PlanillaFinalizada = false;
        p_->TitularAjeno.clear();
        rechazo = {};
        p_->ModoModificacion = true;
        grilla();
        if (c.confirma)
            ui_->answer(ui::Yes);
        ui_->answer(ui::OK);
        c.escribe();
        QStringList textos;
        for (const ui::Shown& m : mensajes())
            if (m.icon != ui::Icon::Question)
                textos << m.text;
        if (c.confirma && !textos.isEmpty())
            textos.removeFirst();   // "Esta seguro de Revalorizar la planilla actual?"
        EXPECT_EQ(textos, QStringList{c.mensaje});
        EXPECT_EQ(p_->TitularAjeno.isEmpty() ? rechazo.titular : p_->TitularAjeno, QStringLiteral("CAJA2|CLARA"));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 30")), 1);
        EXPECT_EQ(numero(QStringLiteral("SELECT STOCK + CONTEO1 * 100 + COSTO * 10000 FROM PL_CONTARIOS WHERE ID = %1").arg(id)),
                  10 + 400 + 10000);
        EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 30")).text(),
                  QStringLiteral("obs"));
        EXPECT_EQ(duenoDe(30), QStringLiteral("CAJA2|CLARA"));
    }
}

PLANILLA_ON_ENGINES(BloqueosPlanilla);

} // namespace
