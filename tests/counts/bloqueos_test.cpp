// Edit locks of the sheets: the test before opening, the take-over, taking
// a lock atomically from two workstations, and releasing.
#include "planilla_fixture.h"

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

PLANILLA_ON_ENGINES(BloqueosPlanilla);

} // namespace
