// Every lookup the program opens, run on the real schema through the list
// (or tree) window: the statement the engine builds must read rows, an F5
// filter on it must read them too, and the row chosen comes back.
#include "base_fixture.h"

#include "lookup/clscons3.h"
#include "lookup/consultaportabla.h"
#include "lookup/frmcons3.h"
#include "lookup/frmcons3tree.h"
#include "lookup/mascaras.h"
#include "lookup/subconsultalike.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <functional>

namespace {

// sendEvent delivers at once, without an event loop, so the effect of the key can be read right
// after the call and the events can live on the stack.
void pulsaEnVentana(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// What the clerk saw in the window.
struct Visto {
    bool abierta = false;
    QString sql;
    // -1 means the count was never read, which keeps it apart from a list that opened with 0 rows.
    int filas = -1;
    // Stays -1 in the list window when the list opened empty, since no filter is tried then.
    int filasF5 = -1;
    QStringList columnaF5;   // the filtered column's texts after F5
};

// Runs the engine against a real database and plays the user in its windows. The order matters:
// the answer to the window is registered first, then the engine is called, then visto_ is checked,
// and esperaFilas wipes visto_ for the next lookup.
class ConsultasEnBase : public lookuptest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this one by itself; without the
        // return the inserts would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Many codes are stored padded on the left, as in '   1', so checks on returned values
        // trim them unless the padding is the point. The second article is suspended, and both
        // families begin with "Bul"; later tests count on these rows.
        for (const char* s : {
                 "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDRUBRO, IDTIPO, IDFAMILIA, "
                 "CUENTAPROVEEDOR) VALUES ('                        1', 'Tornillo fino', 'UN', '   1', '   1', '01', 'P1')",
                 "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, SUSPENDIDO) VALUES "
                 "('                        2', 'Tornillo dado de baja', 1)",
                 "INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('   1', 'Ferreteria')",
                 "INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Bulones'), ('0101', 'Bulones finos')",
                 "INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')",
                 "INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'Marca Uno')",
                 "INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('UN', 'Unidad')",
                 "INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL, DESCRIPCION, TIPO, CONTACTO) VALUES "
                 "('P1', 'Proveedora Sur', 'Proveedora Sur', 'P', 'Ana'), "
                 "('C1', 'Clientela Norte', 'Clientela Norte', 'C', 'Beto')",
                 "INSERT INTO MA_CONTACTOS (IDCONTACTO, NOMBRE_Y_APELLIDO, DOMICILIO, LOCALIDAD, TELEFONO) VALUES "
                 "('1', 'Ana Paz', 'Calle 1', 'Villa Uno', '555')",
                 "INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('   1', 'Luis Vega')",
                 "INSERT INTO V_TA_TECNICOS (IDTECNICO, NOMBRE) VALUES ('   1', 'Eva Ruiz')",
                 "INSERT INTO V_TA_TAREAS (IDTAREA, DESCRIPCION) VALUES ('   1', 'Pintura')",
                 "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION) VALUES ('1', 'Engrase')",
                 "INSERT INTO V_TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES ('   1', 'Casa Central')",
                 "INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES) VALUES "
                 "(7, {d '2024-03-05'}, '   1', 'Mensual')",
             })
            exec(QString::fromLatin1(s));
        motor_.gRutaMascaraConsultas = dir_.filePath(QStringLiteral("consultas.kvx"));
        motor_.gUsarMascarasConsultas = true;
        // Written again for each test, because one of them deletes the file to try the lookups
        // without masks.
        lookup::grabaMascarasDefaultEn(motor_.gRutaMascaraConsultas);
    }
    void TearDown() override {
        // The window functions are set through free functions and are not members of the fixture,
        // so they are emptied here before the base is torn down.
        lookup::instalaVentanaLista({});
        lookup::instalaVentanaArbol({});
        ConBase::TearDown();
    }

    // The clerk on the list window: reads the rows, filters a column (the
    // one headed `columnaF5`, else the first) with F5 by `tecleado` (else
    // the beginning of the first row), and takes the first row.
    void juegaLista(const QString& columnaF5 = {}, const QString& tecleado = {}) {
        // The function runs later, when the engine opens the window, and by then juegaLista has
        // returned. That is why both texts are captured by value.
        ui_->answerModal(QStringLiteral("Lib_FrmCons3"), [this, columnaF5, tecleado](ui::ModalWindow& m) {
            auto& w = dynamic_cast<lookup::Lib_FrmCons3&>(m);
            w.show();
            visto_.abierta = true;
            // Read before F5, so failure messages show the statement that opened the list.
            visto_.sql = w.sql();
            QTreeWidget* lista = w.ListView1();
            visto_.filas = lista->topLevelItemCount();
            // Column 0 stays selected when no heading matches, which covers both an empty name and
            // a statement that lacks the column. Case is ignored because headings vary, as in
            // idinventario and IdInventario.
            int col = 0;
            for (int i = 0; i < lista->columnCount(); ++i)
                if (lista->headerItem()->text(i).compare(columnaF5, Qt::CaseInsensitive) == 0)
                    col = i;
            if (visto_.filas > 0) {
                // With 'Tornillo fino' in the first row "Tor" is typed; a padded code such as '
                // 1' is typed as "1".
                const QString inicio =
                    tecleado.isEmpty() ? lista->topLevelItem(0)->text(col).trimmed().left(3) : tecleado;
                w.CmbSearch(col)->setFocus();
                w.CmbSearch(col)->setText(inicio);
                pulsaEnVentana(w.CmbSearch(col), Qt::Key_F5);
                // Counted again because F5 changes the rows in the list; the first row is then
                // looked up anew for the same reason.
                visto_.filasF5 = lista->topLevelItemCount();
                for (int i = 0; i < visto_.filasF5; ++i)
                    visto_.columnaF5 << lista->topLevelItem(i)->text(col);
                if (visto_.filasF5 > 0)
                    lista->setCurrentItem(lista->topLevelItem(0));
            }
            // Called even when the filter left nothing, so the window still closes and the engine
            // call returns.
            w.aceptar();
            return w.result();
        });
    }
    // Counterpart of juegaLista for the tree window, which has a single search box. Here too the
    // function runs only when the engine opens the window.
    void juegaArbol() {
        ui_->answerModal(QStringLiteral("Lib_FrmCons3Tree"), [this](ui::ModalWindow& m) {
            auto& w = dynamic_cast<lookup::Lib_FrmCons3Tree&>(m);
            w.show();
            visto_.abierta = true;
            visto_.sql = w.sql();
            // The root node holds the rows.
            visto_.filas = w.TreeV()->topLevelItemCount() ? w.TreeV()->topLevelItem(0)->childCount() : 0;
            // "Bul" is the beginning of both seeded family descriptions, 'Bulones' and 'Bulones
            // finos'.
            w.CmbSearch()->setText(QStringLiteral("Bul"));
            pulsaEnVentana(w.CmbSearch(), Qt::Key_F5);
            visto_.filasF5 = w.TreeV()->topLevelItemCount() ? w.TreeV()->topLevelItem(0)->childCount() : 0;
            w.TreeV()->setCurrentItem(w.TreeV()->topLevelItem(0)->child(0));
            w.aceptar();
            return int(QDialog::Accepted);
        });
    }

    // One engine call as the windows make it.
    void busca(const QString& origen, const QString& devuelto, bool arbol = false, const QString& columnaF5 = {}) {
        // The answer has to be in place before ConsultaSearch, since that call opens the window
        // and comes back only after it has been answered.
        arbol ? juegaArbol() : juegaLista(columnaF5);
        // Names the column whose value in the chosen row ends up in motor_.ValorDevuelto; the
        // local strings below are not looked at afterwards.
        motor_.CampoDevuelto = devuelto;
        QString clave, campoBusqueda, where, opcional, defecto;
        motor_.ConsultaSearch(origen, nullptr, clave, campoBusqueda, where, opcional, arbol, defecto);
    }

    // `conF5` false: the first column's filter is not expected to find the
    // row (a column shown trimmed but filtered as stored).
    void esperaFilas(const QString& que, bool conF5 = true) {
        EXPECT_TRUE(visto_.abierta) << que.toStdString();
        // The statement is part of the message because an empty list is mostly explained by the
        // SQL that was built.
        EXPECT_GT(visto_.filas, 0) << que.toStdString() << ": " << visto_.sql.toStdString();
        if (conF5) {
            EXPECT_GT(visto_.filasF5, 0) << que.toStdString() << ": " << visto_.sql.toStdString();
        }
        // A message shown to the user during the lookup counts as a failure, even if rows came
        // back.
        EXPECT_TRUE(ui_->messages().empty()) << que.toStdString() << ": "
                                             << (ui_->messages().empty() ? std::string()
                                                                         : ui_->messages()[0].text.toStdString());
        if (conF5) {
            // Trimmed so that a value made only of padding counts as empty.
            EXPECT_FALSE(motor_.ValorDevuelto.text().trimmed().isEmpty()) << que.toStdString();
        }
        ui_->clear();
        // Back to "not opened" and -1, so a lookup that opens no window cannot pass on the
        // previous one's figures. Checks that read visto_ directly must come before esperaFilas.
        visto_ = {};
    }

    // Answers a space to every key, so UsaConsultaLike is not "SI" and F5 matches from the
    // beginning of the column.
    lookup::Lib_ClsCons3 motor_{[](const QString&) { return QStringLiteral(" "); }};
    Visto visto_;
};

// Each default mask, and the tables and statements the count sheet, its load
// filters, the sheet choosers and the article window hand to the engine.
TEST_P(ConsultasEnBase, EveryLookupOfTheEngineListsItsRows) {
    // The second name is the column to return, and it need not be the code: MA_CONTACTOS gives
    // back Domicilio.
    const std::pair<const char*, const char*> mascaras[] = {
        {"V_MA_ARTICULOS", "IDARTICULO"}, {"VT_CLIENTES", "CODIGO"},        {"VT_PROVEEDORES", "CODIGO"},
        {"MA_CONTACTOS", "Domicilio"},    {"V_TA_VENDEDORES", "IDVENDEDOR"}, {"V_TA_TECNICOS", "IDTECNICO"},
        {"V_MA_MANTENIMIENTOS", "CODIGO"}, {"MA_CUENTAS", "CODIGO"},        {"V_TA_Tareas", "IdTarea"},
        {"V_TA_UnidadNegocio", "Codigo"}, {"V_TA_DEPOSITO", "IdDeposito"},
    };
    for (const auto& [tabla, devuelto] : mascaras) {
        busca(QString::fromLatin1(tabla), QString::fromLatin1(devuelto));
        esperaFilas(QString::fromLatin1(tabla));
    }
    // Tables without a mask list their own columns, searched by description.
    const std::pair<const char*, const char*> propias[] = {
        {"V_TA_RUBROS", "IdRUBRO"}, {"V_TA_FAMILIAS", "IDFAMILIA"}, {"V_TA_TIPOARTICULO", "IDTIPO"},
        {"V_TA_UNIDAD", "IdUnidad"},
    };
    for (const auto& [tabla, devuelto] : propias) {
        // The description is filtered because its text is typed as stored, while a code such as '
        // 1' would be typed without its padding.
        busca(QString::fromLatin1(tabla), QString::fromLatin1(devuelto), false, QStringLiteral("DESCRIPCION"));
        esperaFilas(QString::fromLatin1(tabla));
    }
    const struct {
        const char* sql;
        const char* devuelto;
        bool conF5;
    } sentencias[] = {
        {"Select idinventario,Fecha,idDeposito,OBSERVACIONES from PL_CONTARIOSCAB order by fecha desc", "IdInventario",
         true},
        {"SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS ", "IdArticulo", true},
        {"SELECT DESCRIPCION, IDARTICULO FROM V_MA_ARTICULOS  where idfamilia in ('01')  and ltrim(IdRubro) in ('1') ",
         "IdArticulo", true},
        {"Select idInventario, IdDeposito, Fecha, Observaciones from PL_CONTARIOScab  with(nolock) "
         "where (Consolidado = -1 or Consolidado = -2 or consolidado = 0) order by idInventario desc",
         "IdInventario", true},
        {"Select LTRIM(RTRIM(idDeposito)) AS idDeposito , Fecha from PL_CONTARIOScab  with(nolock) "
         "where finalizada = 0 AND Consolidado = 0 group by LTRIM(RTRIM(idDeposito)),Fecha "
         "order by LTRIM(RTRIM(idDeposito)),fecha desc",
         "Fecha", true},
    };
    for (const auto& c : sentencias) {
        // Only the statements that select Observaciones are filtered by it, with "Men" from
        // 'Mensual'. The article ones fall back to DESCRIPCION and the grouped one to idDeposito,
        // their first columns.
        busca(QString::fromLatin1(c.sql), QString::fromLatin1(c.devuelto), false, QStringLiteral("Observaciones"));
        esperaFilas(QString::fromLatin1(c.sql), c.conF5);
    }
    // The sheet choosers filtered by their number column.
    for (const char* sql : {sentencias[0].sql, sentencias[3].sql}) {
        // The only sheet is number 7, so "7" is typed and exactly one row must remain.
        busca(QString::fromLatin1(sql), QStringLiteral("IdInventario"), false, QStringLiteral("IdInventario"));
        EXPECT_EQ(visto_.filasF5, 1) << sql;
        esperaFilas(QString::fromLatin1(sql));
    }
    // The last argument sends the statement to the tree window instead of the list.
    busca(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA "),
          QStringLiteral("IDFAMILIA"), true);
    esperaFilas(QStringLiteral("familias en arbol"));
}

// The sheet choosers and the consolidation's chooser filtered by their
// "Fecha" column with the date the list shows, in both F5 modes: the rows of
// that date come back, with a time or without, and no engine error.
TEST_P(ConsultasEnBase, ChoosersFilterTheirDateColumnByTheDateShown) {
    // With sheet 7 from SetUp this makes four. Sheet 9 shares its day but has a time, and sheet 10
    // is 03/05/2024, the day and month of sheet 7 swapped, so a filter that mixes them up is
    // caught. Each sheet has its own deposit, which keeps the grouped chooser at four rows as
    // well.
    exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES) VALUES "
                        "(8, {d '2024-03-15'}, '   2', 'Quincena'), "
                        "(9, {ts '2024-03-05 10:30:00'}, '   3', 'Tarde'), "
                        "(10, {d '2024-05-03'}, '   4', 'Mayo')"));
    const char* choosers[] = {
        "Select idinventario,Fecha,idDeposito,OBSERVACIONES from PL_CONTARIOSCAB order by fecha desc",
        "Select idInventario, IdDeposito, Fecha, Observaciones from PL_CONTARIOScab  with(nolock) "
        "where (Consolidado = -1 or Consolidado = -2 or consolidado = 0) order by idInventario desc",
        "Select LTRIM(RTRIM(idDeposito)) AS idDeposito , Fecha from PL_CONTARIOScab  with(nolock) "
        "where finalizada = 0 AND Consolidado = 0 group by LTRIM(RTRIM(idDeposito)),Fecha "
        "order by LTRIM(RTRIM(idDeposito)),fecha desc",
    };
    // Without palabras the text must begin the date as shown: "05/03/2024" finds sheets 7 and 9,
    // while "03/2024" and the ISO form find nothing. With it, the words may stand anywhere but all
    // must be present: "05 2024 10" leaves sheet 9 alone, because neither 05/03/2024 nor
    // 03/05/2024 contains "10".
    const struct {
        bool palabras;
        const char* tecleado;
        QStringList fechas;   // as the list shows them, in its order
    } casos[] = {
        {false, "05/03/2024", {"05/03/2024", "05/03/2024 10:30:00"}},
        {false, "05/03/2024 10:3", {"05/03/2024 10:30:00"}},
        {false, "15/", {"15/03/2024"}},
        {false, "03/2024", {}},
        {false, "2024-03-05", {}},
        {true, "03/2024", {"05/03/2024", "15/03/2024", "05/03/2024 10:30:00"}},
        {true, "05 2024 10", {"05/03/2024 10:30:00"}},
    };
    for (const auto& c : casos) {
        // Each case has its own engine because the F5 mode comes from the function passed here:
        // "SI" for UsaConsultaLike turns on the search by words, and a space leaves it off. The
        // fixture's motor_ takes no part in this test.
        lookup::Lib_ClsCons3 motor([&c](const QString& clave) {
            return c.palabras && clave == QStringLiteral("UsaConsultaLike") ? QStringLiteral("SI") : QStringLiteral(" ");
        });
        for (const char* sql : choosers) {
            const QString que = QString::fromLatin1(sql) + QStringLiteral(" <- ") + QString::fromLatin1(c.tecleado);
            juegaLista(QStringLiteral("Fecha"), QString::fromLatin1(c.tecleado));
            motor.CampoDevuelto = QStringLiteral("Fecha");
            QString clave, campoBusqueda, where, opcional, defecto;
            bool arbol = false;
            motor.ConsultaSearch(QString::fromLatin1(sql), nullptr, clave, campoBusqueda, where, opcional, arbol,
                                 defecto);
            // Counted before F5, so a chooser that loses rows by itself is not mistaken for a bad
            // filter.
            EXPECT_EQ(visto_.filas, 4) << que.toStdString();
            // The choosers order their rows differently, by date, by number or by deposit, so both
            // lists are sorted and only the contents are compared. Repeated dates still count.
            QStringList vistas = visto_.columnaF5, esperadas = c.fechas;
            vistas.sort();
            esperadas.sort();
            EXPECT_EQ(vistas, esperadas) << que.toStdString() << ": " << visto_.sql.toStdString();
            // Also checked where no rows are expected: text that matches nothing must give an
            // empty list, not an error. esperaFilas cannot serve here, as it demands rows.
            EXPECT_TRUE(ui_->messages().empty()) << que.toStdString() << ": "
                                                 << (ui_->messages().empty() ? std::string()
                                                                             : ui_->messages()[0].text.toStdString());
            ui_->clear();
            visto_ = {};
        }
    }
}

// The article lookup leaves out suspended articles, and reads the view.
TEST_P(ConsultasEnBase, ArticleLookupReadsTheArticlesViewWithoutSuspendedOnes) {
    busca(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"));
    // The lookup is asked for by V_MA_ARTICULOS, yet the statement must read VT_MA_ARTICULOS.
    EXPECT_TRUE(visto_.sql.contains(QStringLiteral("FROM VT_MA_ARTICULOS")));
    // Two articles are stored; 'Tornillo dado de baja' has SUSPENDIDO = 1 and must not be listed.
    EXPECT_EQ(visto_.filas, 1);
    // Compared untrimmed on purpose: the code must come back with the padding it is stored with.
    EXPECT_EQ(motor_.ValorDevuelto.text(), QStringLiteral("                        1"));
}

// A user who is no administrator reads the protected tables through their
// restricted views: the lookups still list the rows, not the confidential ones.
TEST_P(ConsultasEnBase, UsersWithoutRightsListThroughTheRestrictedViews) {
    // The third family also begins with "Bul", so neither the prefix nor the F5 filter would hide
    // it; only its CONFIDENCIAL mark can.
    exec(QStringLiteral("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION, CONFIDENCIAL) VALUES ('09', 'Bulones reservados', 1)"));
    db::gBaseDatos().gEsAdmin = false;
    const std::pair<const char*, const char*> casos[] = {
        {"V_TA_DEPOSITO", "IdDeposito"}, {"MA_CUENTAS", "CODIGO"}, {"V_TA_FAMILIAS", "IDFAMILIA"}};
    for (const auto& [tabla, devuelto] : casos) {
        busca(QString::fromLatin1(tabla), QString::fromLatin1(devuelto), false, QStringLiteral("DESCRIPCION"));
        // Only the families hold a confidential row: three are stored and two may be seen. The
        // count is read here because esperaFilas resets it.
        if (QByteArray(tabla) == "V_TA_FAMILIAS") {
            EXPECT_EQ(visto_.filas, 2);
        }
        esperaFilas(QString::fromLatin1(tabla));
    }
}

// The article window's lookups: its tables with and without the mask file,
// and the article finder with and without a typed text.
TEST_P(ConsultasEnBase, ArticleWindowLookupsListTheirRows) {
    // The pass with masks has to come first, since the second one deletes the file.
    for (const bool conMascaras : {true, false}) {
        if (!conMascaras)
            QFile::remove(motor_.gRutaMascaraConsultas);
        for (const char* t : {"v_ma_articulos", "V_ta_unidad", "v_ta_rubros", "v_ta_tipoArticulo", "vt_proveedores"}) {
            juegaLista();
            QString tabla = QString::fromLatin1(t), display, devuelto, extra, where;
            // The 1 makes the lookup open its window even without a mask file. Since devuelto can
            // also come back holding a column name when no window opens, the check in esperaFilas
            // that one was opened matters as well.
            lookup::ConsultaPorTabla(tabla, display, devuelto, extra, 1, where, motor_);
            EXPECT_FALSE(devuelto.trimmed().isEmpty()) << t << (conMascaras ? " con mascaras" : " sin mascaras");
            esperaFilas(QString::fromLatin1(t));
        }
    }
    // Restores the file removed in the second pass above, so the finder runs with masks.
    lookup::grabaMascarasDefaultEn(motor_.gRutaMascaraConsultas);
    for (const char* texto : {"", "torn"}) {
        juegaLista();
        QString tabla = QStringLiteral("V_MA_Articulos"), buscado = QString::fromLatin1(texto), elegido, d2, d3, d4;
        lookup::SubConsultaLike(tabla, buscado, elegido, 0, 0, QString(), d2, d3, d4, motor_);
        EXPECT_FALSE(elegido.trimmed().isEmpty()) << texto;
        // Both articles appear, the suspended one included, unlike in the V_MA_ARTICULOS lookup.
        // "torn" finds the same two as no text, because both descriptions begin with "Tornillo"
        // and case does not matter.
        EXPECT_EQ(visto_.filas, 2) << texto;
        esperaFilas(QStringLiteral("buscador de articulos: ") + QString::fromLatin1(texto));
    }
}

// TEST_P bodies run only once their suite is instantiated, so this line is what puts every test of
// the fixture into the run, including ones added later.
LOOKUP_EN_MOTORES(ConsultasEnBase);

} // namespace
