/*
 * Checks the tree lookup in three layers: the ArbolConsulta model built from plain rows, the SQL
 * rewriting of filtroArbolF5, and the Lib_FrmCons3Tree window over a real database. A request
 * travels in a DatosVentanaArbol: the statement and the returned field go in, and accepting writes
 * the choice back to ValorDevuelto, or to Valores when there are check boxes. The tests therefore
 * read the request again after accepting or cancelling, so it has to outlive its window. The last
 * window test reaches the same window through the Lib_ClsCons3 engine.
 */
#include "lookup/frmcons3tree.h"

#include "base_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

using lookup::ArbolConsulta;
using lookup::DatosVentanaArbol;

// Error trap that lets the building go on: the row that failed is skipped and the next one is
// read.
int arbolSigue(const core::VbError&) { return core::AnswerIgnore; }

void teclaArbol(QWidget* w, int key) {
    // sendEvent delivers the key before it returns, so its effects can be checked at once and the
    // event may live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Parent code of every node, by the node's code ("" for the root's children).
QStringList padresArbol(const ArbolConsulta& a) {
    QStringList r;
    // Node 0 is the root and has no parent to show, so the list starts at 1.
    for (size_t i = 1; i < a.nodos.size(); ++i)
        r << a.codigo(int(i)) + u'<' + a.codigo(a.nodos[i].padre);
    return r;
}

TEST(ArbolConsulta, AutomaticTreeHangsEachCodeUnderItsLongestPrefix) {
    ArbolConsulta a;
    // "101" has two prefixes among the rows, "1" and "10", and hangs under the longer one. "30" is
    // read before "3", so its parent does not exist yet when it is placed.
    a.armaAutomatico({{"1", "Uno"}, {"10", "Diez"}, {"101", "Ciento uno"}, {"2", "Dos"}, {"30", "X"}, {"3", "Y"}},
                     arbolSigue);
    // A code that comes before its shorter prefix stays under the root.
    EXPECT_EQ(padresArbol(a), QStringList({"1<", "10<1", "101<10", "2<", "30<", "3<"}));
    // Nodes follow the order of the rows after the root at 0, so index 3 is the third row, code
    // 101.
    EXPECT_EQ(a.nodos[3].texto, QStringLiteral("101 - Ciento uno"));
    EXPECT_EQ(a.nodos[0].texto, QStringLiteral("Consulta..."));
}

TEST(ArbolConsulta, DuplicateCodeIsReportedAndOnlyThatRowSkipped) {
    ArbolConsulta a;
    QStringList errores;
    a.armaAutomatico({{"1", "A"}, {"1", "B"}, {"2", "C"}}, [&](const core::VbError& e) {
        errores << QString::number(e.number());
        return core::AnswerIgnore;
    });
    // Only the second "1" is reported; "2", which comes after it, still gets its node.
    EXPECT_EQ(errores, QStringList({"35602"}));
    EXPECT_EQ(padresArbol(a), QStringList({"1<", "2<"}));
    // Any other answer leaves the building there.
    a.armaAutomatico({{"1", "A"}, {"1", "B"}, {"2", "C"}}, [](const core::VbError&) { return core::AnswerAbort; });
    // The abort comes at the second row, so "1" stays and "2" is not reached. The nodes of the
    // earlier building are gone, because this call started afresh on the same object.
    EXPECT_EQ(padresArbol(a), QStringList({"1<"}));
}

TEST(ArbolConsulta, SearchAndBranchTicking) {
    ArbolConsulta a;
    // A chain of eight levels below the root: 1, 11, 111, ...
    std::vector<QStringList> filas;
    QString c;
    for (int i = 0; i < 8; ++i) {
        c += u'1';
        filas.push_back({c, QStringLiteral("Nivel %1").arg(i + 1)});
    }
    filas.push_back({"2", "Bulones"});
    a.armaAutomatico(filas, arbolSigue);
    // An empty text finds the root at index 0. "cons" finds it too, through its text
    // "Consulta...", whatever the case.
    EXPECT_EQ(a.busca(QString()), 0);
    EXPECT_EQ(a.busca(QStringLiteral("cons")), 0);
    EXPECT_EQ(a.busca(QStringLiteral("bul")), 9);
    // Nodes 4 to 8 also have codes that begin with 111; the first match in row order wins.
    EXPECT_EQ(a.busca(QStringLiteral("111")), 3);
    EXPECT_EQ(a.busca(QStringLiteral("zz")), -1);

    a.tilda(1, true);   // code 1: its branch follows six levels down
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(a.nodos[size_t(i)].tildado) << i;
    // Node 8 lies seven levels below node 1, one past the reach of the tick. The tick does not
    // climb to the root or cross to the sibling branch "2" either.
    EXPECT_FALSE(a.nodos[8].tildado);
    EXPECT_FALSE(a.nodos[0].tildado);
    EXPECT_FALSE(a.nodos[9].tildado);
}

TEST(FiltroArbolF5, ConditionsAddUpBeforeTheOrdering) {
    QString sql = QStringLiteral("SELECT Codigo, Descripcion FROM T WHERE X = 1 ORDER BY Codigo");
    // The statement already has a WHERE, so the condition joins it with "and" and goes in front of
    // ORDER BY. The apostrophe is doubled because a single one would end the SQL literal, while
    // the typed % stays a wildcard beside the closing one.
    sql = lookup::filtroArbolF5(sql, QStringLiteral("O'Brien 5%"));
    EXPECT_EQ(sql, QStringLiteral("SELECT Codigo, Descripcion FROM T WHERE X = 1  and Descripcion like "
                                  "'%O''Brien 5%%' ORDER BY Codigo"));
    // With neither a WHERE nor an ORDER BY the condition opens its own "where" at the end of the
    // statement.
    EXPECT_EQ(lookup::filtroArbolF5(QStringLiteral("SELECT a FROM t"), QStringLiteral("b")),
              QStringLiteral("SELECT a FROM t where Descripcion like '%b%' "));
    // A text holding "order by" stays in its quotes on the next press.
    sql = lookup::filtroArbolF5(QStringLiteral("SELECT a FROM t ORDER BY a"), QStringLiteral("x order by"));
    // The first press left '%x order by%' in front of the real ORDER BY. The second condition has
    // to follow that literal, so the split must pass over the words inside the quotes.
    EXPECT_EQ(lookup::filtroArbolF5(sql, QStringLiteral("y")),
              QStringLiteral("SELECT a FROM t  where Descripcion like '%x order by%'  and Descripcion like '%y%' "
                             "ORDER BY a"));
}

class VentanaArbol : public lookuptest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the inserts need the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The codes carry the hierarchy: 0101 and 0102 begin with 01, and 0201 begins with 02.
        exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Ferreteria'), "
                            "('0101', 'Tornillos'), ('0102', 'Clavos'), ('02', 'Pintureria'), ('0201', 'Latex')"));
        exec(QStringLiteral("INSERT INTO MA_POSICIONES (IDDEPOSITO, IDPOSICION, DESCRIPCION) VALUES ('   1', 'P1', 'Pasillo')"));
        exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('CC1', 'Centro')"));
        exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('CU1', 'Cuenta')"));
    }
    // The family tree with check boxes, as the filters window opens it.
    static DatosVentanaArbol arbolDeFamilias() {
        DatosVentanaArbol d;
        d.sql = QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS");
        d.CampoDevuelto = QStringLiteral("IDFAMILIA");
        // With check boxes the answer is the list of ticked codes in Valores instead of one code
        // in ValorDevuelto.
        d.CheckBoxes = true;
        return d;
    }
};

TEST_P(VentanaArbol, FamilyTreeFromTheDatabaseAndCheckedCodes) {
    DatosVentanaArbol d = arbolDeFamilias();
    lookup::Lib_FrmCons3Tree w(d);
    w.show();
    EXPECT_EQ(padresArbol(w.arbol()), QStringList({"01<", "0101<01", "0102<01", "02<", "0201<02"}));
    // The single top-level item is the root; the families hang below it, so its child 0 is family
    // 01.
    ASSERT_EQ(w.TreeV()->topLevelItemCount(), 1);
    QTreeWidgetItem* ferreteria = w.TreeV()->topLevelItem(0)->child(0);
    EXPECT_EQ(ferreteria->text(0), QStringLiteral("01 - Ferreteria"));
    // The user ticks a family: its branch follows.
    ferreteria->setCheckState(0, Qt::Checked);
    EXPECT_EQ(ferreteria->child(1)->checkState(0), Qt::Checked);
    teclaArbol(w.CmbSearch(), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Valores is dereferenced below, so an unset list has to stop the test here.
    ASSERT_TRUE(d.Valores);
    QStringList v;
    for (const vb::Value& x : *d.Valores)
        v << x.text();
    // The ticked parent comes with its two children, in row order; the root and the branch of 02
    // were not ticked and are absent.
    EXPECT_EQ(v, QStringList({"01", "0101", "0102"}));
}

// A user who is no administrator reads the families through their
// restricted view: the confidential one is not in the tree; an
// administrator sees it.
TEST_P(VentanaArbol, FamilyTreeHidesConfidentialFamiliesFromUsersWithoutRights) {
    exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION, CONFIDENCIAL) VALUES ('09', 'Reservada', 1), "
                        "('0901', 'Reservada chica', 1)"));
    // Reads the labels from the widget, while padresArbol reads the model, so the two are checked
    // against each other. Only the direct children of the root are listed: 0901 hangs under 09 and
    // does not appear here.
    const auto textos = [](const lookup::Lib_FrmCons3Tree& w) {
        QStringList r;
        QTreeWidgetItem* raiz = w.TreeV()->topLevelItem(0);
        for (int i = 0; raiz && i < raiz->childCount(); ++i)
            r << raiz->child(i)->text(0);
        return r;
    };
    for (const bool admin : {false, true}) {
        // The flag is global and has to be set before the window reads its rows, so each pass sets
        // it first and then builds a new window.
        db::gBaseDatos().gEsAdmin = admin;
        DatosVentanaArbol d = arbolDeFamilias();
        lookup::Lib_FrmCons3Tree w(d);
        w.show();
        if (admin) {
            EXPECT_EQ(padresArbol(w.arbol()),
                      QStringList({"01<", "0101<01", "0102<01", "02<", "0201<02", "09<", "0901<09"}));
            EXPECT_EQ(textos(w), QStringList({"01 - Ferreteria", "02 - Pintureria", "09 - Reservada"}));
        } else {
            EXPECT_EQ(padresArbol(w.arbol()), QStringList({"01<", "0101<01", "0102<01", "02<", "0201<02"}));
            EXPECT_EQ(textos(w), QStringList({"01 - Ferreteria", "02 - Pintureria"}));
        }
        // Leaving the confidential families out is silent: the user gets no message about it.
        EXPECT_TRUE(ui_->messages().empty());
    }
}

TEST_P(VentanaArbol, SingleChoiceIsLookedUpInItsMasterTable) {
    struct Caso {
        const char* campo;
        const char* sql;
        const char* buscado;
        const char* devuelto;
    };
    // The first four cases return the code field of four different tables and give back the code
    // that was typed. The last asks for DESCRIPCION, and the value stays as it was.
    const Caso casos[] = {
        {"IDFAMILIA", "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS", "0102", "0102"},
        {"IDPOSICION", "SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES", "P1", "P1"},
        {"CODIGO", "SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO", "CC1", "CC1"},
        {"CODIGO", "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS", "CU1", "CU1"},
        {"DESCRIPCION", "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS", "CU1", "sin cambio"},
    };
    for (const Caso& c : casos) {
        DatosVentanaArbol d;
        d.sql = QString::fromLatin1(c.sql);
        d.CampoDevuelto = QString::fromLatin1(c.campo);
        // A value set beforehand tells an untouched result from an emptied one.
        d.ValorDevuelto = QStringLiteral("sin cambio");
        lookup::Lib_FrmCons3Tree w(d);
        w.CmbSearch()->setText(QString::fromLatin1(c.buscado));
        w.aceptar();
        EXPECT_EQ(d.ValorDevuelto.text(), QString::fromLatin1(c.devuelto)) << c.sql;
    }
    // The root selected: the empty code is found nowhere.
    DatosVentanaArbol d;
    d.sql = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO");
    d.CampoDevuelto = QStringLiteral("CODIGO");
    lookup::Lib_FrmCons3Tree w(d);
    w.aceptar();
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
}

TEST_P(VentanaArbol, F5FiltersEscapeCancelsAndNewSearchKeepsTheFilter) {
    DatosVentanaArbol d;
    d.sql = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE CODIGO <> 'X' ORDER BY CODIGO");
    d.CampoDevuelto = QStringLiteral("CODIGO");
    exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('CU2', 'O''Brien')"));
    lookup::Lib_FrmCons3Tree w(d);
    w.show();
    // Three nodes: the root, CU1 from SetUp and CU2 inserted above.
    EXPECT_EQ(w.arbol().nodos.size(), 3u);
    w.CmbSearch()->setText(QStringLiteral("o'b"));
    teclaArbol(w.CmbSearch(), Qt::Key_F5);
    EXPECT_EQ(w.CmbSearch()->text(), QString());
    EXPECT_EQ(padresArbol(w.arbol()), QStringList({"CU2<"}));
    // A new search loads the tree again but keeps the F5 condition, so CU1 does not come back.
    w.nuevaBusqueda();
    EXPECT_EQ(padresArbol(w.arbol()), QStringList({"CU2<"}));
    teclaArbol(w.CmbSearch(), Qt::Key_Down);
    teclaArbol(w.TreeV(), Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // Cancelling writes nothing to the request: neither the single value nor the list.
    EXPECT_EQ(d.ValorDevuelto.text(), QString());
    EXPECT_FALSE(d.Valores);
}

// The engine shows the Qt tree window when no other is installed.
TEST_P(VentanaArbol, EngineTreeLookupChoosesThroughTheWindow) {
    lookup::Lib_ClsCons3 motor([](const QString&) { return QStringLiteral(" "); });
    // The answer is registered before the lookup starts, because the modal window runs inside
    // ConsultaSearch. The cast to a reference throws if a window of another class turns up.
    ui_->answerModal(QStringLiteral("Lib_FrmCons3Tree"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<lookup::Lib_FrmCons3Tree&>(m);
        w.CmbSearch()->setText(QStringLiteral("lat"));
        w.aceptar();
        return w.result();
    });
    motor.CampoDevuelto = QStringLiteral("IDFAMILIA");
    QString clave, busqueda, where, opcional, defecto;
    // Asks the engine for the tree window; "lat" then finds 0201, Latex.
    bool arbol = true;
    motor.ConsultaSearch(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS"), nullptr, clave, busqueda,
                         where, opcional, arbol, defecto);
    EXPECT_EQ(motor.ValorDevuelto.text(), QStringLiteral("0201"));
    // The engine clears the returned field after the lookup, so a caller sets it again before the
    // next one.
    EXPECT_TRUE(motor.CampoDevuelto.isEmpty());
}

// Supplies the parameters of the TEST_P cases; GoogleTest runs none of them without an
// instantiation.
LOOKUP_EN_MOTORES(VentanaArbol);

} // namespace
